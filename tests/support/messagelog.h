#pragma once

#include "core/widgets/messages.h"

#include <QStringList>

namespace vortan::test {

// Stands in for the person at the screen: remembers every box the program shows and answers the
// questions (Yes unless told otherwise; No to the texts listed in answerNo). OK boxes get OK.
struct MessageLog
{
    QStringList shown;
    Messages::Answer answer = Messages::Answer::Yes;
    QStringList answerNo;
    // Answers to the text boxes, in turn; an empty list cancels them. Their captions are kept.
    QList<std::optional<QString>> inputs;
    QStringList asked;

    MessageLog()
    {
        Messages::setResponder([this](Messages::Kind, const QString &text, Messages::Buttons buttons) {
            shown << text;
            if (buttons == Messages::Buttons::Ok)
                return Messages::Answer::Ok;
            return answerNo.contains(text) ? Messages::Answer::No : answer;
        });
        Messages::setInputResponder([this](const QString &caption, const QString &, const QString &) {
            asked << caption;
            return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
        });
    }
    ~MessageLog()
    {
        Messages::setResponder({});
        Messages::setInputResponder({});
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QString takeLast() { return shown.isEmpty() ? QString() : shown.takeLast(); }
};

} // namespace vortan::test
