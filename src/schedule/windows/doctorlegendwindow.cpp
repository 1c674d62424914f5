/*
 * A tool window listing every doctor as a centred label in his appointment-book colours, with the
 * labels rebuilt from the store and the colour table each time it is shown. Its size follows the
 * number of rows, it is placed near the parent's top right corner, and closing it emits closed.
 */
#include "doctorlegendwindow.h"

#include "windowscolor.h"

#include "store/datastore.h"
#include "schedule/colortable.h"
#include "schedule/doctorrepository.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vortan::schedule {

DoctorLegendWindow::DoctorLegendWindow(store::DataStore *store, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_store(store), m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("TLegendaForm"));
    setWindowTitle(QStringLiteral("Oznaczenia Lekarzy"));
    setAccessibleName(QStringLiteral("Oznaczenia Lekarzy"));
    m_rows->setContentsMargins(2, 2, 2, 2);
    m_rows->setSpacing(0);
}

void DoctorLegendWindow::showEvent(QShowEvent *event)
{
    reload();
    QWidget::showEvent(event);
}

void DoctorLegendWindow::reload()
{
    // Each show rebuilds from scratch, so the old labels are deleted first; otherwise the rows
    // would pile up on every reopening.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QList<Doctor> doctors = DoctorRepository(m_store).all();
    QList<int> lids;
    for (const Doctor &doctor : std::as_const(doctors))
        lids << doctor.lid;
    // Colours are looked up by lid, so sorting afterwards does not change them.
    const ColorTable colors = ColorTable::loadGivingColorsTo(lids);
    std::sort(doctors.begin(), doctors.end(), [](const Doctor &a, const Doctor &b) {
        // Locale-aware order, so names with Polish letters sort the way the user's locale orders
        // them.
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    QFont font(QStringLiteral("Liberation Sans"), 8);
    font.setBold(true);
    int width = 120;
    for (const Doctor &doctor : doctors) {
        const ColorTable::Entry entry = colors.colorsOf(doctor.lid);
        auto *row = new QLabel(doctor.legendText(), this);
        row->setFont(font);
        row->setAlignment(Qt::AlignCenter);
        row->setFixedHeight(20);
        row->setAutoFillBackground(true);
        QPalette palette = row->palette();
        palette.setColor(QPalette::Window, colorOf(entry.background));
        palette.setColor(QPalette::WindowText, colorOf(entry.text));
        row->setPalette(palette);
        m_rows->addWidget(row);
        // The width is at least 120 pixels, or the widest text plus 16 pixels of padding.
        width = std::max(width, QFontMetrics(font).horizontalAdvance(row->text()) + 16);
    }
    // Rows are fixed at 20 pixels with no spacing, plus 2 pixels of margin above and below, so
    // five doctors give 104.
    setFixedSize(width, int(doctors.size()) * 20 + 4);
    if (QWidget *main = parentWidget()) {
        const QRect frame = main->geometry();
        // The window goes 24 pixels in from the parent's right edge and 60 below its top.
        move(frame.right() - width - 24, frame.top() + 60);
    }
}

QStringList DoctorLegendWindow::lines() const
{
    QStringList result;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(m_rows->itemAt(i)->widget()))
            result << label->text();
    return result;
}

void DoctorLegendWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace vortan::schedule
