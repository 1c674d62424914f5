#include "messages.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace vortan {

namespace {

Messages::Responder &responder()
{
    static Messages::Responder instance;
    return instance;
}

Messages::InputResponder &inputResponder()
{
    static Messages::InputResponder instance;
    return instance;
}

QString captionOf(Messages::Kind kind)
{
    switch (kind) {
    case Messages::Kind::Error: return QStringLiteral("Błąd");
    case Messages::Kind::Warning: return QStringLiteral("Ostrzeżenie");
    case Messages::Kind::Information: return QStringLiteral("Informacja");
    case Messages::Kind::Confirmation: return QStringLiteral("Potwierdzenie");
    }
    return {};
}

QMessageBox::Icon iconOf(Messages::Kind kind)
{
    switch (kind) {
    case Messages::Kind::Error: return QMessageBox::Critical;
    case Messages::Kind::Warning: return QMessageBox::Warning;
    case Messages::Kind::Information: return QMessageBox::Information;
    case Messages::Kind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void Messages::setResponder(Responder r)
{
    responder() = std::move(r);
}

void Messages::setInputResponder(InputResponder r)
{
    inputResponder() = std::move(r);
}

std::optional<QString> Messages::inputText(const QString &caption, const QString &prompt, const QString &value,
                                           QWidget *parent, int maxLength)
{
    if (inputResponder())
        return inputResponder()(caption, prompt, value);
    QInputDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    if (maxLength > 0)
        if (auto *field = dialog.findChild<QLineEdit *>())
            field->setMaxLength(maxLength);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Anuluj"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

Messages::Answer Messages::ask(Kind kind, const QString &text, Buttons buttons, QWidget *parent)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (responder())
        return responder()(kind, shown, buttons);

    QMessageBox box(iconOf(kind), captionOf(kind), shown, QMessageBox::NoButton,
                    parent ? parent : QApplication::activeWindow());
    QPushButton *ok = nullptr, *yes = nullptr, *no = nullptr, *cancel = nullptr;
    if (buttons == Buttons::Ok) {
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    } else {
        yes = box.addButton(QStringLiteral("Tak"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
        if (buttons == Buttons::YesNoCancel)
            cancel = box.addButton(QStringLiteral("Anuluj"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel ? cancel : no);
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked == yes && yes)
        return Answer::Yes;
    if (clicked == no && no)
        return Answer::No;
    if (clicked == cancel && cancel)
        return Answer::Cancel;
    return buttons == Buttons::Ok ? Answer::Ok : (cancel ? Answer::Cancel : Answer::No);
}

void Messages::error(const QString &text, QWidget *parent)
{
    ask(Kind::Error, text, Buttons::Ok, parent);
}

void Messages::warning(const QString &text, QWidget *parent)
{
    ask(Kind::Warning, text, Buttons::Ok, parent);
}

void Messages::information(const QString &text, QWidget *parent)
{
    ask(Kind::Information, text, Buttons::Ok, parent);
}

bool Messages::confirm(const QString &text, QWidget *parent)
{
    return ask(Kind::Confirmation, text, Buttons::YesNo, parent) == Answer::Yes;
}

} // namespace vortan
