#pragma once

#include "chart/carddata.h"

#include <QGroupBox>
#include <QImage>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace vortan::chart {

// "Dane Pacjenta": the patient's own data at the top of the card. Loads from and stores into the
// patient's row, applies the typing rules and the PESEL check, and tells the card of every change.
class PersonalDataBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit PersonalDataBox(QWidget *parent = nullptr);

    // Imaging mode "2" keeps the case typed in the names; every other mode capitals.
    void setKeepCase(bool keep) { m_keepCase = keep; }
    void load(const CardData &data, const QImage &photo);
    // Writes the fields into the patient's row of the data (only values that differ).
    void store(CardData &data) const;
    QImage photo() const { return m_photo; }
    void setPhoto(const QImage &photo);
    void setNotes(const QString &notes);
    // "Pacjent z polecenia": the referrer's number (0: none) and the box's hint.
    void setReferral(int extId, const QString &hint);
    int referral() const { return m_extId; }
    // Ticks or unticks "Pacjent z polecenia" without it counting as the user's click.
    void setReferralChecked(bool checked);
    QCheckBox *referralBox() const { return m_referral; }

    QLineEdit *field(const QString &label) const; // "Nazwisko", "Imię", "Urodzony", "PESEL", ...
    QString sex() const { return m_sex; }
    void setSex(const QString &sex);

    // The PESEL check as leaving the field runs it; userEdited: the text differs from the stored one.
    void applyPesel();
    // Leaving "Urodzony": an impossible date, or one out of range, is said at once.
    void checkBirthDate();

signals:
    void modified();
    void referralClicked(bool checked);
    void photoClicked();
    void notesRequested();

private slots:
    void takeSexFromFirstName();
    void moveToCityAfterPostalCode(const QString &text);
    void chooseBirthDate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addField(QGridLayout *grid, int row, int column, const QString &label, const QString &tableColumn);
    void capitaliseOnChange(QLineEdit *edit);
    void showPeselSelection(int start, int length);

    QHash<QString, QLineEdit *> m_fields;
    QList<QLineEdit *> m_enterOrder;
    QLineEdit *m_number = nullptr;
    QToolButton *m_sexBox = nullptr;
    QMenu *m_sexMenu = nullptr;
    QCheckBox *m_insured = nullptr;
    QCheckBox *m_notReminded = nullptr;
    QCheckBox *m_statement = nullptr;
    QCheckBox *m_referral = nullptr;
    int m_extId = 0;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_photoLabel = nullptr;
    QLabel *m_photoCaption = nullptr;
    QImage m_photo;
    QString m_sex;
    QString m_loadedPesel;
    QString m_nameWhenEntered;
    bool m_keepCase = false;
    bool m_loading = false;
};

} // namespace vortan::chart
