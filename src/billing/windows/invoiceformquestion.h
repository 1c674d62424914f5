#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;

namespace vortan::billing {

// The question "Pytanie" before an invoice is made: detailed lines, one summary line, or nothing.
class InvoiceFormQuestion : public QDialog
{
    Q_OBJECT
public:
    enum class Choice { Detailed, Summary, Cancel };
    struct Answer
    {
        Choice choice = Choice::Cancel;
        bool dontAskAgain = false;
    };

    explicit InvoiceFormQuestion(bool vatPayer, QWidget *parent = nullptr);

    // Asks (or lets the installed responder answer, in tests).
    static Answer ask(bool vatPayer, QWidget *parent);
    using Responder = std::function<Answer(const QString &text)>;
    static void setResponder(Responder responder);

private:
    Choice m_choice = Choice::Cancel;
    QCheckBox *m_dontAsk = nullptr;
};

} // namespace vortan::billing
