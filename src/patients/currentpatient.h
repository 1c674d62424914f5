#pragma once

#include <QObject>

namespace vortan::patients {

// The patient the whole program works on: the register's selection. The chart, the visits, the
// invoices, the attachments and the imaging bridges follow it.
class CurrentPatient : public QObject
{
    Q_OBJECT
public:
    static CurrentPatient &instance();
    int id() const { return m_id; }
    void set(int id);

signals:
    void changed(int id);

private:
    int m_id = 0;
};

} // namespace vortan::patients
