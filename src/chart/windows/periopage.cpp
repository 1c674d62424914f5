#include "periopage.h"

#include "chartpage.h"

#include "chart/chartstates.h"
#include "chart/periostore.h"
#include "core/widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringListModel>
#include <QVBoxLayout>

namespace vortan::chart {

namespace {

constexpr int BandWidth = 777;
constexpr int BandHeight = 153;

int toothX(int tooth)
{
    const int q = ChartStates::quadrant(tooth), d = ChartStates::position(tooth);
    return q == 1 || q == 4 ? 2 + 48 * (8 - d) : 391 + 48 * (d - 1);
}

QImage bandBackground()
{
    QImage band(BandWidth, BandHeight, QImage::Format_RGB32);
    band.fill(Qt::white);
    QPainter painter(&band);
    painter.setPen(Qt::black);
    painter.drawLine(388, 1, 388, 151);
    painter.drawLine(1, 76, 775, 76);
    return band;
}

// The legend's samples: three line widths and the three mobility colours.
QLabel *legendSample(const QColor &colour, int width, QWidget *parent)
{
    QImage sample(40, 10, QImage::Format_RGB32);
    sample.fill(parent->palette().window().color());
    QPainter painter(&sample);
    painter.setPen(QPen(colour, width));
    painter.drawLine(2, 5, 38, 5);
    painter.end();
    auto *label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(sample));
    return label;
}

} // namespace

PerioPage::PerioPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PerioPanel"));
    auto *heading = new QLabel(QStringLiteral(" Wywiad periodontologiczny"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto *listLabel = new QLabel(QStringLiteral("Ząb Nr"), this);
    m_listModel = new QStringListModel(this);
    m_list = new QListView(this);
    m_list->setModel(m_listModel);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAccessibleName(QStringLiteral("Ząb Nr"));
    m_list->setFixedWidth(90);
    listLabel->setBuddy(m_list);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) { setCurrentRow(index.isValid() ? index.row() : -1); });
    m_add = new QPushButton(QStringLiteral("Dodaj ząb"), this);
    m_remove = new QPushButton(QStringLiteral("Usuń ząb"), this);
    m_remove->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &PerioPage::addTooth);
    connect(m_remove, &QPushButton::clicked, this, &PerioPage::removeCurrentTooth);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(listLabel);
    listColumn->addWidget(m_list, 1);
    listColumn->addWidget(m_add);
    listColumn->addWidget(m_remove);

    // The measurement lists, under a cover while no record with a tooth is current.
    m_cover = new QStackedWidget(this);
    m_cover->addWidget(new QWidget(m_cover));
    auto *measures = new QWidget(m_cover);
    auto *depthGroup = new QGroupBox(QStringLiteral("Głębokość kieszonek"), measures);
    auto *depthForm = new QFormLayout(depthGroup);
    QStringList depthItems{QString()};
    for (int depth = 1; depth <= PerioRecord::MaxDepth; ++depth)
        depthItems << QString::number(depth);
    const char *sites[] = {"Podniebienna:", "Wargowa:", "Językowa:", "Policzkowa:", "Dystalna:", "Mezjalna:"};
    for (int site = 0; site < PerioRecord::Sites; ++site) {
        auto *box = new QComboBox(depthGroup);
        box->setObjectName(PerioRecord::depthColumn(site));
        box->addItems(depthItems);
        const QString caption = QString::fromUtf8(sites[site]);
        box->setAccessibleName(caption.chopped(1));
        depthForm->addRow(caption, box);
        connect(box, &QComboBox::currentIndexChanged, this, [this, site](int index) { depthChosen(site, index); });
        m_depths << box;
    }
    auto *mobilityGroup = new QGroupBox(QStringLiteral("Ruchomość"), measures);
    m_mobility = new QComboBox(mobilityGroup);
    m_mobility->setObjectName(QStringLiteral("RUCHOMOSC"));
    m_mobility->addItems({QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    m_mobility->setAccessibleName(QStringLiteral("Ruchomość"));
    connect(m_mobility, &QComboBox::currentIndexChanged, this, &PerioPage::mobilityChosen);
    auto *mobilityLayout = new QVBoxLayout(mobilityGroup);
    mobilityLayout->addWidget(m_mobility);
    mobilityLayout->addStretch();
    auto *measureLayout = new QHBoxLayout(measures);
    measureLayout->setContentsMargins(0, 0, 0, 0);
    measureLayout->addWidget(depthGroup);
    measureLayout->addWidget(mobilityGroup, 0, Qt::AlignTop);
    m_cover->addWidget(measures);

    auto *legend = new QWidget(this);
    auto *legendGrid = new QGridLayout(legend);
    legendGrid->addWidget(new QLabel(QStringLiteral("Głębkość kieszonek:"), legend), 0, 0, 1, 2);
    const char *depthRanges[] = {"1 - 3", "5 - 6", "7 - 10"};
    for (int width = 1; width <= 3; ++width) {
        legendGrid->addWidget(legendSample(QColor(0, 0, 255), width, legend), width, 0);
        legendGrid->addWidget(new QLabel(QString::fromUtf8(depthRanges[width - 1]), legend), width, 1);
    }
    legendGrid->addWidget(new QLabel(QStringLiteral("Skala ruchomości:"), legend), 0, 2, 1, 2);
    for (int mobility = 1; mobility <= 3; ++mobility) {
        legendGrid->addWidget(legendSample(Perio::arcColour(mobility), 5, legend), mobility, 2);
        legendGrid->addWidget(new QLabel(QString::number(mobility), legend), mobility, 3);
    }
    auto *note = new QLabel(QStringLiteral("grubość oznaczenia jest zależna od skali głębokości"), legend);
    legendGrid->addWidget(note, 4, 0, 1, 4);

    auto *top = new QHBoxLayout;
    top->addLayout(listColumn);
    top->addWidget(m_cover);
    top->addWidget(legend, 0, Qt::AlignTop);
    top->addStretch();

    m_band = new QWidget(this);
    m_band->setFixedSize(BandWidth, BandHeight);
    m_band->setAccessibleName(QStringLiteral("Zęby"));
    auto *background = new QLabel(m_band);
    background->setPixmap(QPixmap::fromImage(bandBackground()));
    background->setGeometry(0, 0, BandWidth, BandHeight);
    for (int tooth : ChartStates::teeth()) {
        auto *picture = new ToothPicture(tooth, m_band);
        const bool upper = ChartStates::quadrant(tooth) <= 2;
        picture->setGeometry(toothX(tooth), upper ? 6 : 78, 48, 69);
        connect(picture, &ToothPicture::pressed, this,
                [this](int pressed, QPoint position, Qt::MouseButton) { emit toothPressed(pressed, position); });
        m_pictures.insert(tooth, picture);
    }

    // Everything scrolls when the card is too small for it.
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(2, 2, 2, 2);
    contentLayout->addWidget(heading);
    contentLayout->addLayout(top, 1);
    contentLayout->addWidget(m_band, 0, Qt::AlignHCenter);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    updateCoverAndButtons();
}

bool PerioPage::open(store::RecordStore *store, int patientId, int doctor, QString *error)
{
    m_store = store;
    m_patientId = patientId;
    m_doctor = doctor;
    m_records.clear();
    m_current = -1;
    bool ok = true;
    if (patientId != 0) {
        const std::optional<QList<PerioRecord>> rows = PerioStore(store).load(patientId, error);
        ok = rows.has_value();
        if (rows)
            m_records.load(*rows);
    }
    reloadRows(m_records.count() ? m_records.row(0).id : 0);
    redrawAllTeeth();
    return ok;
}

void PerioPage::reloadRows(int currentId)
{
    QStringList teeth;
    for (const PerioRecord &row : m_records.rows())
        teeth << (row.tooth ? QString::number(row.tooth) : QString());
    m_listModel->setStringList(teeth);
    int index = m_records.indexOf(currentId);
    if (index < 0 && m_records.count())
        index = 0;
    m_current = -1;
    setCurrentRow(index);
    showCurrentRow();
    updateCoverAndButtons();
}

void PerioPage::setCurrentRow(int index)
{
    if (index < -1 || index >= m_records.count())
        index = -1;
    if (index == m_current && (index < 0 || m_list->currentIndex().row() == index))
        return;
    m_current = index;
    if (m_list->currentIndex().row() != index)
        m_list->setCurrentIndex(index < 0 ? QModelIndex() : m_listModel->index(index));
    showCurrentRow();
    updateCoverAndButtons();
}

void PerioPage::showCurrentRow()
{
    m_showing = true;
    const PerioRecord row = m_current >= 0 ? m_records.row(m_current) : PerioRecord();
    for (int site = 0; site < PerioRecord::Sites; ++site)
        m_depths.at(site)->setCurrentIndex(row.depths[site]);
    m_mobility->setCurrentIndex(row.mobility);
    m_showing = false;
}

void PerioPage::updateCoverAndButtons()
{
    const bool withTooth = m_current >= 0 && m_records.row(m_current).tooth != 0;
    m_cover->setCurrentIndex(withTooth ? 1 : 0);
    m_remove->setEnabled(m_records.count() > 1 || (m_records.count() == 1 && m_records.row(0).tooth != 0));
    m_add->setEnabled(m_store && m_patientId != 0);
}

bool PerioPage::measurementsCovered() const
{
    return m_cover->currentIndex() == 0;
}

void PerioPage::depthChosen(int site, int index)
{
    if (m_showing || m_current < 0)
        return;
    if (m_records.setDepth(m_current, site, index)) {
        redrawTooth(m_records.row(m_current).tooth);
        emit modified();
    }
}

void PerioPage::mobilityChosen(int index)
{
    if (m_showing || m_current < 0)
        return;
    if (m_records.setMobility(m_current, index)) {
        redrawTooth(m_records.row(m_current).tooth);
        emit modified();
    }
}

void PerioPage::redrawTooth(int tooth)
{
    ToothPicture *picture = m_pictures.value(tooth);
    if (!picture)
        return;
    // All records of the tooth, so another doctor's arc stays.
    const QImage glyph = m_glyphs ? m_glyphs(tooth) : QImage();
    picture->setPixmap(QPixmap::fromImage(Perio::toothPicture(glyph, m_records.rowsOfTooth(tooth))));
}

void PerioPage::redrawAllTeeth()
{
    for (int tooth : ChartStates::teeth())
        redrawTooth(tooth);
}

void PerioPage::addTooth()
{
    if (!m_store || m_patientId == 0)
        return;
    const std::optional<QString> entry =
        Messages::inputText(QStringLiteral("Dodaj wywiad Periodontologiczny"), QStringLiteral("Dla zęba numer:"), QString(), this, 2);
    if (!entry)
        return;
    const std::optional<int> tooth = Perio::toothFromEntry(*entry);
    if (!tooth) {
        Messages::error(QStringLiteral("Nieprawidłowy numer zęba."), this);
        return;
    }
    const store::WriteResult added = PerioStore(m_store).addTooth(m_patientId, m_doctor, *tooth);
    if (!added.ok()) {
        Messages::error(QStringLiteral("Błąd zapisu tabeli PERIO\n") + added.message, this);
        return;
    }
    QString error;
    const std::optional<QList<PerioRecord>> rows = PerioStore(m_store).load(m_patientId, &error);
    if (!rows) {
        Messages::error(error, this);
        return;
    }
    m_records.load(*rows);
    reloadRows(added.id);
    redrawTooth(*tooth);
}

void PerioPage::removeCurrentTooth()
{
    if (!m_store || m_current < 0)
        return;
    if (!Messages::confirm(QStringLiteral("Czy usunąć zęba z Karty Periodontologicznej ?"), this))
        return;
    const PerioRecord row = m_records.row(m_current);
    const store::WriteResult removed = PerioStore(m_store).remove(row.id);
    if (!removed.ok()) {
        Messages::error(removed.message, this);
        return;
    }
    QString error;
    const std::optional<QList<PerioRecord>> rows = PerioStore(m_store).load(m_patientId, &error);
    if (!rows) {
        Messages::error(error, this);
        return;
    }
    m_records.load(*rows);
    reloadRows(m_records.count() ? m_records.row(0).id : 0);
    redrawAllTeeth();
}

QImage PerioPage::bandImage() const
{
    return m_band->grab().toImage();
}

} // namespace vortan::chart
