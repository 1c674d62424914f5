#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vortan {

// The one way the program talks to the user in a box: four kinds, Polish buttons, "\r\n" or "\n"
// as line breaks. Tests install a responder that answers instead of a person.
class Messages
{
public:
    enum class Kind { Error, Warning, Information, Confirmation };
    enum class Answer { Ok, Yes, No, Cancel };
    enum class Buttons { Ok, YesNo, YesNoCancel };

    static void error(const QString &text, QWidget *parent = nullptr);
    static void warning(const QString &text, QWidget *parent = nullptr);
    static void information(const QString &text, QWidget *parent = nullptr);
    // Yes/No question; true for Yes.
    static bool confirm(const QString &text, QWidget *parent = nullptr);
    static Answer ask(Kind kind, const QString &text, Buttons buttons, QWidget *parent = nullptr);

    // A one-line text asked for in a box with OK and "Anuluj", pre-filled with the value;
    // nothing when cancelled.
    // maxLength > 0: the text takes no more characters than that while it is typed.
    static std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value,
                                            QWidget *parent = nullptr, int maxLength = 0);

    using Responder = std::function<Answer(Kind, const QString &text, Buttons)>;
    // Replaces the boxes (tests, headless tools); an empty responder brings them back.
    static void setResponder(Responder responder);
    using InputResponder = std::function<std::optional<QString>(const QString &caption, const QString &prompt,
                                                                const QString &value)>;
    static void setInputResponder(InputResponder responder);
};

} // namespace vortan
