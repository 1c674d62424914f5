/*
 * Holds the chart card's page: two tabs of state buttons (plan and done), a scrolled panel of
 * tooth glyphs, surface diagrams, photo and description markers, and a right-click menu. open
 * installs the dictionary, textures, painter and tooth states for a card. Presses on a glyph or
 * diagram go to recordStateOnTooth, which applies the chosen state through ToothState::applied and
 * changeState and keeps one step of undo. m_current holds the last pressed or hovered tooth, which
 * the menu actions and markers act on, and every change emits modified.
 */
#include "chartpage.h"

#include "chart/toothgeometry.h"
#include "chart/toothstate.h"
#include "core/widgets/messages.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vortan::chart {

namespace {

// Above the markers (y 107) the panel is empty.
constexpr int HiddenTop = 104;

// The states' names as the buttons' hints; state 1 is caries when planned, a filling when done.
QString stateName(int k, bool done)
{
    // States 10 and 18 onwards have no name, so their buttons get an empty hint.
    switch (k) {
    case 1: return done ? QStringLiteral("Wypełnienie") : QStringLiteral("Próchnica");
    case 2: return QStringLiteral("Licówka");
    case 3: return QStringLiteral("Korona");
    case 4: return QStringLiteral("Korona mostu");
    case 5: return QStringLiteral("Przęsło mostu");
    case 6: return QStringLiteral("Wkład koronowo-korzeniowy");
    case 7: return QStringLiteral("Implant");
    case 8: return QStringLiteral("Leczenie kanałowe");
    case 9: return QStringLiteral("Zmiany okołowierzchołkowe");
    case 11: return QStringLiteral("Korzeń do odbudowy");
    case 12: return QStringLiteral("Resekcja");
    case 13: return QStringLiteral("Zwichnięcie");
    case 14: return QStringLiteral("Ekstrakcja");
    case 15: return QStringLiteral("Zdrowy");
    case 16: return QStringLiteral("Brak");
    case 17: return QStringLiteral("Do ponownego leczenia kanałowego");
    default: return {};
    }
}

} // namespace

ToothPicture::ToothPicture(int tooth, QWidget *parent) : QLabel(parent), m_tooth(tooth)
{
    // The hint doubles as the accessible name.
    setToolTip(QStringLiteral("Ząb %1").arg(tooth));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
}

void ToothPicture::mousePressEvent(QMouseEvent *event)
{
    // The position is in the picture's own coordinates, which recordStateOnTooth passes to the
    // surface hit test.
    emit pressed(m_tooth, event->position().toPoint(), event->button());
}

ChartPage::ChartPage(const QString &textureFolder, QWidget *parent)
    : QWidget(parent), m_textureFolder(textureFolder)
{
    setObjectName(QStringLiteral("ZebyCenterPanel"));
    m_toolbars = new QTabWidget(this);
    m_toolbars->setObjectName(QStringLiteral("DP"));
    m_toolbars->setAccessibleName(QStringLiteral("Stan zęba"));
    m_plan = new QButtonGroup(this);
    m_done = new QButtonGroup(this);
    // Icons: the state painted on a lower molar of our own drawings.
    const ToothDictionary icons = ToothDictionary::drawn();
    TextureCache iconTextures(QString(), [](const QString &name) { return ToothDrawings::texture(name); });
    const ChartPainter iconPainter(&icons, &iconTextures);
    // Tab 0 is the plan and tab 1 is done; recordStateOnTooth reads the current tab index as the
    // done flag.
    for (int page = 0; page < 2; ++page) {
        const bool done = page == 1;
        auto *bar = new QWidget(m_toolbars);
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(1);
        for (int k = 1; k <= 17; ++k) {
            auto *button = new QToolButton(bar);
            // Names such as "p6" and "d6" are what stateButton looks up.
            button->setObjectName((done ? QStringLiteral("d") : QStringLiteral("p")) + QString::number(k));
            button->setCheckable(true);
            button->setAutoRaise(true);
            const QString name = stateName(k, done);
            button->setToolTip(name);
            button->setAccessibleName(name.isEmpty() ? QStringLiteral("Stan %1").arg(k) : name);
            // Missing shows the text "BRAK" instead of an icon.
            if (k == ToothState::Missing) {
                button->setText(QStringLiteral("BRAK"));
            } else {
                ChartStates sample;
                // The sample is tooth 46 with the state marked on surface 5, the centre, so the
                // state 1 icon shows a centre mark.
                sample.setState(46, ToothState::applied(ToothState::cleared(), k, done ? ToothState::Done : ToothState::Planned, 5));
                button->setIcon(QPixmap::fromImage(iconPainter.glyph(46, sample).scaled(24, 34, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                button->setIconSize(QSize(24, 34));
            }
            (done ? m_done : m_plan)->addButton(button, k);
            row->addWidget(button);
        }
        row->addStretch();
        m_toolbars->addTab(bar, done ? QStringLiteral("Zrobione") : QStringLiteral("Plan"));
    }
    m_undo = new QPushButton(QStringLiteral("Cofnij"), this);
    m_undo->setEnabled(false);
    m_clear = new QPushButton(QStringLiteral("Czyść"), this);
    connect(m_undo, &QPushButton::clicked, this, &ChartPage::undoLastChange);
    connect(m_clear, &QPushButton::clicked, this, &ChartPage::clearAllTeeth);

    // The panel's top holds nothing above the markers: it is left out of view, and the rest scrolls
    // when the card is too small for it.
    auto *view = new QWidget;
    // The view is HiddenTop pixels shorter than the panel, and the panel is moved up by the same
    // amount, so its empty top lies outside the view.
    view->setFixedSize(ChartPainter::PanelWidth, ChartPainter::PanelHeight - HiddenTop);
    m_panel = new QWidget(view);
    m_panel->setFixedSize(ChartPainter::PanelWidth, ChartPainter::PanelHeight);
    m_panel->move(0, -HiddenTop);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(view);
    scroll->setAccessibleName(QStringLiteral("Diagram zębów"));
    auto *background = new QLabel(m_panel);
    background->setPixmap(QPixmap::fromImage(ChartPainter::panelBackground()));
    background->setGeometry(0, 0, ChartPainter::PanelWidth, ChartPainter::PanelHeight);
    const QPixmap photo = QPixmap::fromImage(ChartPainter::photoMarker());
    const QPixmap description = QPixmap::fromImage(ChartPainter::descriptionMarker());
    for (int tooth : ChartStates::teeth()) {
        auto *glyph = new ToothPicture(tooth, m_panel);
        glyph->setGeometry(ChartPainter::glyphRect(tooth));
        auto *diagram = new ToothPicture(tooth, m_panel);
        diagram->setGeometry(ChartPainter::diagramRect(tooth));
        diagram->setAccessibleName(QStringLiteral("Ząb %1, powierzchnie").arg(tooth));
        m_glyphs.insert(tooth, glyph);
        m_diagrams.insert(tooth, diagram);
        for (ToothPicture *picture : {glyph, diagram})
            connect(picture, &ToothPicture::pressed, this, &ChartPage::recordStateOnTooth);
        const auto marker = [&](const QRect &place, const QPixmap &pixmap, const QString &hint, bool photograph) {
            auto *label = new ToothPicture(tooth, m_panel);
            label->setGeometry(place);
            label->setPixmap(pixmap);
            label->setToolTip(hint);
            label->setAccessibleName(hint + QStringLiteral(" (ząb %1)").arg(tooth));
            label->hide();
            label->setCursor(Qt::PointingHandCursor);
            // A click opens the tooth's photograph or description; pointing makes the tooth current.
            connect(label, &ToothPicture::pressed, this, [this, photograph](int clicked) {
                m_current = clicked;
                if (photograph)
                    emit photographRequested(clicked);
                else
                    emit descriptionRequested(clicked);
            });
            label->setAttribute(Qt::WA_Hover);
            // The event filter makes hovering a marker select its tooth.
            label->installEventFilter(this);
            return label;
        };
        m_photoMarkers.insert(tooth, marker(ChartPainter::photoMarkerRect(tooth), photo, QStringLiteral("Ten ząb ma zdjęcie"), true));
        m_descriptionMarkers.insert(tooth, marker(ChartPainter::descriptionMarkerRect(tooth), description,
                                                  QStringLiteral("Ten ząb ma opis"), false));
    }

    m_menu = new QMenu(this);
    // Both actions act on m_current, the tooth last pressed or hovered.
    m_describe = m_menu->addAction(QStringLiteral("Opis zęba"), this, [this] { emit descriptionRequested(m_current); });
    m_photograph = m_menu->addAction(QStringLiteral("Zdjęcie zęba"), this, [this] { emit photographRequested(m_current); });
    m_describe->setCheckable(true);
    m_photograph->setCheckable(true);
    m_menu->addSeparator();
    m_permanent = m_menu->addAction(QStringLiteral("Stały"), this, &ChartPage::setToothPermanent);
    m_milk = m_menu->addAction(QStringLiteral("Mleczny"), this, &ChartPage::setToothMilk);
    m_permanent->setCheckable(true);
    m_milk->setCheckable(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_toolbars, 1);
    buttons->addWidget(m_undo);
    buttons->addWidget(m_clear);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(scroll, 1);
}

void ChartPage::open(const ToothDictionary &dictionary, TextureCache::Source textures, const ChartStates &teeth,
                     const QSet<int> &photos, const QSet<int> &descriptions)
{
    m_dictionary = dictionary;
    // The cache is built before the painter, which is given its pointer and that of m_dictionary.
    m_textures = std::make_unique<TextureCache>(m_textureFolder, std::move(textures));
    m_painter = std::make_unique<ChartPainter>(&m_dictionary, m_textures.get());
    m_teeth = teeth;
    m_undoSlot.reset();
    m_undo->setEnabled(false);
    m_busy = false;
    m_stateNumber = -1;
    m_current = 0;
    // Exclusivity is lifted so the checked button can be unchecked, then restored.
    for (QButtonGroup *group : {m_plan, m_done}) {
        group->setExclusive(false);
        for (QAbstractButton *button : group->buttons())
            button->setChecked(false);
        group->setExclusive(true);
    }
    m_toolbars->setCurrentIndex(0);
    setMarkers(photos, descriptions);
    repaintAll();
    // Teeth without a dictionary row are reported once per opening.
    if (const QList<int> missing = m_dictionary.missingTeeth(); !missing.isEmpty())
        emit dictionaryRowsMissing(missing);
}

void ChartPage::setMarkers(const QSet<int> &photos, const QSet<int> &descriptions)
{
    m_photos = photos;
    m_descriptions = descriptions;
    for (int tooth : ChartStates::teeth()) {
        // Every tooth of ChartStates::teeth got both markers in the constructor, so the lookups
        // find a widget.
        m_photoMarkers.value(tooth)->setVisible(photos.contains(tooth));
        m_descriptionMarkers.value(tooth)->setVisible(descriptions.contains(tooth));
    }
}

QToolButton *ChartPage::stateButton(const QString &name) const
{
    return m_toolbars->findChild<QToolButton *>(name);
}

ToothPicture *ChartPage::glyphPicture(int tooth) const
{
    return m_glyphs.value(tooth);
}

QImage ChartPage::glyphImage(int tooth) const
{
    const ToothPicture *picture = m_glyphs.value(tooth);
    return picture ? picture->pixmap().toImage() : QImage();
}

ToothPicture *ChartPage::diagramPicture(int tooth) const
{
    return m_diagrams.value(tooth);
}

void ChartPage::repaintTooth(int tooth)
{
    // Before the first open there is no painter and nothing is drawn.
    if (!m_painter)
        return;
    const QImage glyph = m_painter->glyph(tooth, m_teeth);
    // A tooth without a dictionary row keeps its picture; the opening reported it.
    if (!glyph.isNull())
        m_glyphs.value(tooth)->setPixmap(QPixmap::fromImage(glyph));
    m_diagrams.value(tooth)->setPixmap(QPixmap::fromImage(ChartPainter::diagram(tooth, m_teeth.state(tooth), m_teeth.type(tooth))));
}

void ChartPage::repaintAll()
{
    for (int tooth : ChartStates::teeth())
        repaintTooth(tooth);
}

void ChartPage::changeState(int tooth, const QString &state)
{
    const QString before = m_teeth.state(tooth);
    // Because of this early return, pressing with a state the tooth already holds does not
    // overwrite the undo copy.
    if (state == before)
        return; // nothing changed: no undo copy, the older one stays
    // Only one step is kept: the tooth last changed and its state before the change.
    m_undoSlot = std::pair{tooth, before};
    m_undo->setEnabled(true);
    m_teeth.setState(tooth, state);
    // Its neighbours' connectors follow whether it is a bridge element.
    for (int affected : ChartPainter::affectedBy(tooth))
        repaintTooth(affected);
}

void ChartPage::recordStateOnTooth(int tooth, QPoint position, Qt::MouseButton button)
{
    // Guards against a press arriving while one is being handled.
    if (m_busy)
        return;
    m_busy = true;
    m_current = tooth;
    emit modified(); // every press counts as a change, even one that records nothing
    const bool done = m_toolbars->currentIndex() == 1;
    // checkedId is -1 when nothing is checked, so the last chosen state stays in force. For
    // example, after "p6", a press on the done tab with nothing checked records state 6 as done.
    if (const int pressed = (done ? m_done : m_plan)->checkedId(); pressed > 0)
        m_stateNumber = pressed;
    if (m_stateNumber > 0) {
        // Only state 1 uses the surface, found from the press position with the tooth's own type.
        const int surface = m_stateNumber == ToothState::CariesOrFilling
                                ? ToothGeometry::surfaceAt(position.x(), position.y(), tooth, m_teeth.type(tooth))
                                : 0;
        changeState(tooth, ToothState::applied(m_teeth.state(tooth), m_stateNumber,
                                               done ? ToothState::Done : ToothState::Planned, surface));
    }
    m_busy = false;
    // A right click records the state like any press, then opens the menu ticked for this tooth's
    // type and markers.
    if (button == Qt::RightButton) {
        m_permanent->setChecked(m_teeth.type(tooth) == QLatin1String("S"));
        m_milk->setChecked(m_teeth.type(tooth) == QLatin1String("M"));
        m_describe->setChecked(m_descriptions.contains(tooth));
        m_photograph->setChecked(m_photos.contains(tooth));
        m_menu->popup(QCursor::pos());
    }
}

void ChartPage::undoLastChange()
{
    if (!m_undoSlot)
        return;
    // The tooth and state are copied out before the slot is reset.
    const auto [tooth, state] = *m_undoSlot;
    m_undoSlot.reset();
    m_undo->setEnabled(false);
    m_current = tooth;
    m_teeth.setState(tooth, state);
    // Neighbours are repainted too, since their bridge connectors depend on this tooth.
    for (int affected : ChartPainter::affectedBy(tooth))
        repaintTooth(affected);
    emit modified();
}

void ChartPage::clearAllTeeth()
{
    if (Messages::ask(Messages::Kind::Confirmation, QStringLiteral("Czy wyczyścić wszystkie zęby ?"),
                      Messages::Buttons::YesNo, this)
        != Messages::Answer::Yes)
        return;
    // Clearing drops the undo copy, so it cannot be undone.
    m_undoSlot.reset();
    m_undo->setEnabled(false);
    for (int tooth : ChartStates::teeth())
        m_teeth.setState(tooth, ToothState::cleared());
    repaintAll();
    emit modified();
}

void ChartPage::setType(const QString &type)
{
    // m_current is 0 after open until a tooth is pressed or hovered, and then no type is set.
    if (!m_current)
        return;
    m_teeth.setType(m_current, type);
    m_permanent->setChecked(type == QLatin1String("S"));
    m_milk->setChecked(type == QLatin1String("M"));
    repaintTooth(m_current);
    emit modified();
}

void ChartPage::setToothPermanent()
{
    setType(QStringLiteral("S"));
}

void ChartPage::setToothMilk()
{
    setType(QStringLiteral("M"));
}

bool ChartPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only the markers install this filter, so only they set the current tooth on hover.
    if (event->type() == QEvent::Enter)
        if (auto *marker = qobject_cast<ToothPicture *>(watched))
            m_current = marker->tooth();
    return QWidget::eventFilter(watched, event);
}

QImage ChartPage::panelImage() const
{
    return m_panel->grab().toImage();
}

} // namespace vortan::chart
