#pragma once

#include "chart/carddata.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace vortan::chart {

// " Wywiad szczegółowy": findings about the jaw joint, parafunctions, the oral mucosa, allergies and
// medicines, kept in the patient's chart row and saved with it.
class DetailedInterviewPage : public QWidget
{
    Q_OBJECT
public:
    explicit DetailedInterviewPage(QWidget *parent = nullptr);

    void load(const QVariantMap &chart);
    // Puts what was changed here into the card's chart row.
    void store(CardData &data) const;

    QCheckBox *box(const QString &column) const { return m_boxes.value(column); }
    QLineEdit *field(const QString &column) const { return m_fields.value(column); }
    QRadioButton *choice(const QString &caption) const;

signals:
    void modified();

private:
    void applyRules(bool userClick);
    QVariantMap shown() const;

    QVariantMap m_loaded;
    bool m_loading = false;
    QHash<QString, QCheckBox *> m_boxes;
    QHash<QString, QLineEdit *> m_fields;
    QList<QLabel *> m_mucosaLabels;
    QRadioButton *m_oneSided;
    QRadioButton *m_bothSides;
    QRadioButton *m_unchanged;
    QRadioButton *m_changed;
    QPlainTextEdit *m_medicines;
};

} // namespace vortan::chart
