/*
 * Implements the data store's UI hooks with the program's own dialogs: a text prompt for the
 * database location, an error box, and one pass of the event loop.
 */
#include "widgetstoreui.h"

#include "core/widgets/messages.h"

#include <QCoreApplication>
#include <QInputDialog>

namespace vortan::app {

std::optional<QString> WidgetStoreUi::askDatabaseFolder()
{
    bool ok = false;
    const QString value = QInputDialog::getText(nullptr, QStringLiteral("Dostęp do serwera SQL"),
                                                QStringLiteral("Podaj dostęp w formacie IP:\\PATH"),
                                                QLineEdit::Normal, QString(), &ok);
    // Cancel gives nullopt; OK gives the text as typed, an empty one included.
    if (!ok)
        return std::nullopt;
    return value;
}

void WidgetStoreUi::showError(const QString &text)
{
    Messages::error(text);
}

void WidgetStoreUi::processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace vortan::app
