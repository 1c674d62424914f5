#include "removalprogresswindow.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QVBoxLayout>

namespace vortan::patients {

RemovalProgressWindow::RemovalProgressWindow(const QList<int> &ids, QWidget *parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("TDelForm"));
    setWindowTitle(QStringLiteral("Usuwanie wpisów..."));
    m_list->setAccessibleName(QStringLiteral("Usuwane wpisy"));
    for (int id : ids) {
        auto *item = new QListWidgetItem(QString::number(id), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(260, 360);
}

int RemovalProgressWindow::run(const std::function<bool(int, QString *)> &remove, QString *error)
{
    int removed = 0;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        if (!remove(item->text().toInt(), error))
            break;
        ++removed;
        m_list->setCurrentItem(item);
        item->setCheckState(Qt::Checked);
        // The list shows each entry ticked while the next one is removed.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return removed;
}

} // namespace vortan::patients
