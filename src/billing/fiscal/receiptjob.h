#pragma once

#include "fiscalprinter.h"
#include "receipt.h"

#include "store/recordstore.h"

#include <QObject>
#include <QVariant>

namespace vortan::billing {

// Sends one receipt to the printer and, only when the printer closed it, marks the invoice as
// fiscalised (FAKTURY.STATUS 'T'). The first call that fails stops the receipt: no further line is
// sent, the printer is told to cancel it, and nothing is marked.
class ReceiptJob : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        bool printed = false;   // the printer closed the receipt
        bool marked = false;    // ...and the invoice now says so
        FiscalCall failedCall = FiscalCall::BeginReceipt;
        int code = 0;           // the failed call's code
        bool cancelled = false; // the printer confirmed the cancellation
        int cancelCode = 0;
        QString message;        // what went wrong, for the person at the printer; empty on success
    };

    ReceiptJob(store::RecordStore *store, FiscalPrinter *printer, QObject *parent = nullptr);

    // stampWhenRead: the invoice's STAMP as read when the receipt was decided on.
    void start(const Receipt &receipt, const QString &till, Money paid, const QVariant &stampWhenRead);
    bool isRunning() const { return m_step != Step::Idle; }

    // STATUS 'T' under the stamp condition. Only that column is written, so when another
    // workstation changed the invoice meanwhile the mark is written again over its fresh stamp:
    // the receipt exists on paper whatever else changed, and nothing of the other change is lost.
    static store::WriteResult markFiscalised(store::RecordStore *store, int invoice, const QVariant &stampWhenRead);

signals:
    void progress(const QString &text);
    void callAnswered(int code);
    void finished(const vortan::billing::ReceiptJob::Outcome &outcome);

private:
    enum class Step { Idle, Begin, Line, End, Cancel };

    void answer(const FiscalReply &reply);
    void sendLine(int index);
    void fail(const FiscalReply &reply);
    void complete();

    store::RecordStore *m_store;
    FiscalPrinter *m_printer;
    Receipt m_receipt;
    QString m_till;
    Money m_paid;
    QVariant m_stamp;
    Step m_step = Step::Idle;
    int m_line = 0;
    Outcome m_outcome;
};

} // namespace vortan::billing
