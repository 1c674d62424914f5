/*
 * Asks, before an invoice is made, whether its lines should be detailed or a single summary,
 * either through a modal dialog or through a responder function installed for the whole process.
 * ask checks the responder first; when one is set it gets the question text and its answer is
 * returned as is, otherwise a dialog is built, run with exec, and its recorded choice read back.
 * The text changes only with whether the owner is a VAT payer.
 */
#include "invoiceformquestion.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vortan::billing {

namespace {

// The function-local static is created on first use and shared by every ask and setResponder call;
// an empty std::function means no responder is installed.
InvoiceFormQuestion::Responder &responder()
{
    static InvoiceFormQuestion::Responder instance;
    return instance;
}

QString questionText(bool vatPayer)
{
    return vatPayer ? QStringLiteral("Czy mam na fakturze umieścić DOKŁADNY opis wykonanych usług czy ich PODSUMOWANIE ?")
                    : QStringLiteral("Czy mam na rachunku umieścić DOKŁADNY opis wykonanych usług czy ich PODSUMOWANIE ?");
}

} // namespace

InvoiceFormQuestion::InvoiceFormQuestion(bool vatPayer, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PytanieForm"));
    setWindowTitle(QStringLiteral("Pytanie"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(questionText(vatPayer), this);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_dontAsk = new QCheckBox(QStringLiteral("Nie zadawaj więcej tego pytania"), this);
    layout->addWidget(m_dontAsk);
    auto *buttons = new QHBoxLayout;
    // Each button stores its choice before closing the dialog: Anuluj rejects and the other two
    // accept. Closing the window any other way, such as with Escape, leaves m_choice at its
    // initial Cancel.
    const auto add = [this, buttons](const QString &caption, Choice choice) {
        auto *button = new QPushButton(caption, this);
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            choice == Choice::Cancel ? reject() : accept();
        });
        buttons->addWidget(button);
        return button;
    };
    // Dokładny is the default button, so pressing Enter picks Detailed.
    add(QStringLiteral("Dokładny"), Choice::Detailed)->setDefault(true);
    add(QStringLiteral("Podsumowanie"), Choice::Summary);
    add(QStringLiteral("Anuluj"), Choice::Cancel);
    layout->addLayout(buttons);
}

InvoiceFormQuestion::Answer InvoiceFormQuestion::ask(bool vatPayer, QWidget *parent)
{
    if (responder())
        return responder()(questionText(vatPayer));
    InvoiceFormQuestion question(vatPayer, parent);
    question.exec();
    // dontAskAgain is reported only for a real choice: ticking the box and then pressing Anuluj
    // still gives {Cancel, false}.
    return {question.m_choice, question.m_choice != Choice::Cancel && question.m_dontAsk->isChecked()};
}

void InvoiceFormQuestion::setResponder(Responder responder_)
{
    responder() = std::move(responder_);
}

} // namespace vortan::billing
