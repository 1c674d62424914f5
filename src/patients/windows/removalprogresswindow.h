#pragma once

#include <QDialog>

#include <functional>

class QListWidget;

namespace vortan::patients {

// "Usuwanie wpisów...": the numbers of the entries being removed, each ticked as it goes.
class RemovalProgressWindow : public QDialog
{
    Q_OBJECT
public:
    explicit RemovalProgressWindow(const QList<int> &ids, QWidget *parent = nullptr);

    // Removes the entries one by one; stops at the first failure (its message in *error). Returns
    // how many were removed.
    int run(const std::function<bool(int id, QString *error)> &remove, QString *error);

    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list;
};

} // namespace vortan::patients
