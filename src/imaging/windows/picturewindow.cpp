#include "picturewindow.h"

#include "core/widgets/busycursor.h"
#include "core/widgets/messages.h"
#include "imaging/picturefile.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include <functional>

namespace vortan::imaging {

// The picture at the chosen scale inside the scroll area. With cropping on, a left-button drag
// draws an inverted frame and its release hands the frame's inside to the window; otherwise a
// left-button drag scrolls a picture larger than the view.
class PictureView : public QWidget
{
public:
    explicit PictureView(QScrollArea *area) : QWidget(area), m_area(area) {}

    std::function<void(const QRect &)> cropped;

    void display(const QImage *picture, int step, const QString &emptyText)
    {
        m_picture = picture;
        m_step = step;
        m_emptyText = emptyText;
        m_dragging = false;
        resize(picture->isNull() ? m_area->viewport()->size() : scaledSize(picture->size(), step));
        update();
    }
    void setCropping(bool on)
    {
        m_cropping = on;
        m_dragging = false;
        setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_picture || m_picture->isNull()) {
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
            return;
        }
        if (m_step != NaturalScaleStep)
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size()), *m_picture);
        if (m_cropping && m_dragging) {
            // Two pixels around what will be kept, drawn inverted so it shows on any picture.
            const QRect inner = cropRectangle(m_start, m_end, size());
            const QRect outer = inner.isEmpty() ? QRect(m_start, m_end).normalized() : inner.adjusted(-2, -2, 2, 2);
            QRegion frame = QRegion(outer).subtracted(QRegion(outer.adjusted(2, 2, -2, -2)));
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
            for (const QRect &piece : frame)
                painter.fillRect(piece, Qt::white);
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !m_picture || m_picture->isNull())
            return;
        m_dragging = true;
        m_start = m_end = event->position().toPoint();
        m_grab = event->globalPosition().toPoint();
        m_scrollAtGrab = QPoint(m_area->horizontalScrollBar()->value(), m_area->verticalScrollBar()->value());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        if (m_cropping) {
            m_end = event->position().toPoint();
            update();
            return;
        }
        const QPoint moved = event->globalPosition().toPoint() - m_grab;
        m_area->horizontalScrollBar()->setValue(m_scrollAtGrab.x() - moved.x());
        m_area->verticalScrollBar()->setValue(m_scrollAtGrab.y() - moved.y());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !m_dragging)
            return;
        m_dragging = false;
        update();
        if (m_cropping && cropped)
            cropped(cropRectangle(m_start, event->position().toPoint(), size()));
    }

private:
    QScrollArea *m_area;
    const QImage *m_picture = nullptr;
    int m_step = NaturalScaleStep;
    QString m_emptyText;
    bool m_cropping = false, m_dragging = false;
    QPoint m_start, m_end, m_grab, m_scrollAtGrab;
};

namespace {

QPushButton *addButton(QHBoxLayout *row, const QString &text, const QString &hint, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

// A visit photo is an ordinary JPEG file.
bool writeJpeg(const QString &path, const QImage &picture, QString *error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(90);
    QSaveFile file(path);
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)) || !file.open(QIODevice::WriteOnly)
        || file.write(buffer.data()) != buffer.size() || !file.commit()) {
        *error = QStringLiteral("Nie można zapisać pliku zdjęcia ") + QDir::toNativeSeparators(path)
                 + QStringLiteral(":\n") + (writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                                       : file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

// Any picture the image loaders know, within the bounds of the picture files.
std::optional<QImage> readAnyPicture(const QString &path, QString *error)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid()
        && (size.width() > PictureFile::MaxSide || size.height() > PictureFile::MaxSide
            || qint64(size.width()) * size.height() > PictureFile::MaxPixels)) {
        *error = QStringLiteral("Zdjęcie jest zbyt duże: %1 × %2 punktów.").arg(size.width()).arg(size.height());
        return std::nullopt;
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        *error = reader.errorString();
        return std::nullopt;
    }
    return picture;
}

} // namespace

PictureWindow::PictureWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(defaultPictureCaption());
    setMinimumSize(785, 540);

    auto *layout = new QVBoxLayout(this);
    auto *commands = new QHBoxLayout;
    m_paste = addButton(commands, QStringLiteral("Wklej ze schowka"),
                        QStringLiteral("Wkleja zawartość schowka jako zdjęcie"), this);
    m_clear = addButton(commands, QStringLiteral("Wyczyść zdjęcie"), QStringLiteral("Czyści zawartość zdjęcia"), this);
    m_open = addButton(commands, QStringLiteral("Otwórz z pliku"),
                       QStringLiteral("Otwiera istniejący plik i wstawia jako wybrane zdjęcie"), this);
    m_copy = addButton(commands, QStringLiteral("Kopiuj do schowka"), QStringLiteral("Kopiuje całe zdjęcie do schowka"),
                       this);
    commands->addStretch();
    layout->addLayout(commands);

    auto *tools = new QHBoxLayout;
    auto *scaleCaption = new QLabel(QStringLiteral(" Skaluj: "), this);
    tools->addWidget(scaleCaption);
    m_scale = new QSlider(Qt::Horizontal, this);
    m_scale->setRange(FirstScaleStep, LastScaleStep);
    m_scale->setPageStep(1);
    m_scale->setTickPosition(QSlider::TicksBelow);
    m_scale->setTickInterval(1);
    m_scale->setValue(NaturalScaleStep);
    m_scale->setFixedWidth(200);
    m_scale->setAccessibleName(QStringLiteral("Skaluj"));
    scaleCaption->setBuddy(m_scale);
    tools->addWidget(m_scale);
    m_scaleLabel = new QLabel(this);
    m_scaleLabel->setMinimumWidth(50);
    tools->addWidget(m_scaleLabel);
    m_applyScale = addButton(tools, QStringLiteral("Zastosuj wybraną SKALĘ"), QString(), this);
    tools->addSpacing(20);
    m_cropBox = new QCheckBox(QStringLiteral("Zaznacz i wytnij"), this);
    m_cropBox->setToolTip(QStringLiteral("Pozwala zaznaczyć myszką dowolny obszar i wycina go ze zdjęcia"));
    tools->addWidget(m_cropBox);
    tools->addStretch();
    m_status = new QLabel(this);
    tools->addWidget(m_status);
    m_close = addButton(tools, QStringLiteral("Zamknij"), QString(), this);
    layout->addLayout(tools);

    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    m_view = new PictureView(m_area);
    m_area->setWidget(m_view);
    layout->addWidget(m_area, 1);

    connect(m_paste, &QPushButton::clicked, this, &PictureWindow::pasteFromClipboard);
    connect(m_clear, &QPushButton::clicked, this, &PictureWindow::clearPicture);
    connect(m_open, &QPushButton::clicked, this, &PictureWindow::chooseFile);
    connect(m_copy, &QPushButton::clicked, this, &PictureWindow::copyToClipboard);
    connect(m_scale, &QSlider::valueChanged, this, &PictureWindow::scaleChanged);
    connect(m_applyScale, &QPushButton::clicked, this, &PictureWindow::applyScale);
    connect(m_cropBox, &QCheckBox::toggled, this, [this](bool on) { m_view->setCropping(on); });
    connect(m_close, &QPushButton::clicked, this, &PictureWindow::reject);
    m_view->cropped = [this](const QRect &rectangle) { crop(rectangle); };

    refresh();
}

PictureWindow::~PictureWindow() = default;

QWidget *PictureWindow::pictureView() const
{
    return m_view;
}

int PictureWindow::scaleStep() const
{
    return m_scale->value();
}

void PictureWindow::edit(Kind kind, const QString &imagesFolder, const QString &storedName, const QString &suggestedName,
                      const QString &subject)
{
    prepare(kind, imagesFolder, storedName, suggestedName, subject);
    exec();
    if (parentWidget())
        parentWidget()->update();
}

void PictureWindow::prepare(Kind kind, const QString &imagesFolder, const QString &storedName,
                         const QString &suggestedName, const QString &subject)
{
    m_kind = kind;
    m_imagesFolder = imagesFolder;
    m_storedName = storedName;
    m_suggestedName = suggestedName;
    QString caption = subject;
    if (caption.isEmpty() && kind == Kind::Visit)
        caption = storedFileName(storedName).isEmpty() ? suggestedName : storedFileName(storedName);
    setWindowTitle(pictureCaption(kind, caption));

    m_picture = QImage();
    m_loadError.clear();
    if (!storedName.trimmed().isEmpty()) {
        const QString path = PictureFile::resolve(storedName, imagesFolder);
        if (path.isEmpty())
            m_loadError = QStringLiteral("Nie znaleziono pliku zdjęcia ") + storedName.trimmed();
        else
            m_picture = loadStored(path, &m_loadError);
    }

    m_cropBox->setChecked(false);
    m_scale->blockSignals(true);
    m_scale->setValue(NaturalScaleStep);
    m_scale->blockSignals(false);
    m_changed = false;
    m_status->clear();
    refresh();
}

void PictureWindow::prepareWith(Kind kind, const QImage &picture)
{
    prepare(kind, QString(), QString(), QString());
    m_handBackOnly = true;
    m_picture = picture;
    refresh();
}

QImage PictureWindow::loadStored(const QString &path, QString *error) const
{
    std::optional<QImage> picture;
    QString reason;
    if (m_kind == Kind::Visit)
        picture = readAnyPicture(path, &reason);
    else
        picture = PictureFile::read(path, &reason);
    if (!picture) {
        *error = QStringLiteral("Nie można odczytać pliku ") + QDir::toNativeSeparators(path)
                 + QStringLiteral(":\n") + reason;
        return {};
    }
    return *picture;
}

void PictureWindow::refresh()
{
    const bool empty = m_picture.isNull();
    // The editing options make no sense without a picture.
    m_copy->setEnabled(!empty);
    m_scale->setEnabled(!empty);
    m_cropBox->setEnabled(!empty);
    if (empty)
        m_cropBox->setChecked(false);
    const int step = m_scale->value();
    m_scaleLabel->setText(QString::number(scalePercent(step)) + QStringLiteral(" %"));
    m_applyScale->setVisible(!empty && step != NaturalScaleStep);
    m_view->display(&m_picture, step, m_loadError.isEmpty() ? QStringLiteral("Brak zdjęcia") : m_loadError);
}

void PictureWindow::replacePicture(const QImage &picture)
{
    m_picture = picture;
    m_loadError.clear();
    m_changed = true;
    m_scale->blockSignals(true);
    m_scale->setValue(NaturalScaleStep);
    m_scale->blockSignals(false);
    m_cropBox->setChecked(false);
    refresh();
}

void PictureWindow::pasteFromClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QImage pasted = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    if (pasted.isNull()) {
        Messages::information(QStringLiteral("Schowek nie zawiera zdjęcia."), this);
        return;
    }
    replacePicture(pasted);
}

void PictureWindow::clearPicture()
{
    replacePicture(QImage());
}

void PictureWindow::copyToClipboard()
{
    if (!m_picture.isNull())
        QGuiApplication::clipboard()->setImage(m_picture);
}

void PictureWindow::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Otwórz ") + windowTitle(), QString(),
                                                      openPictureFilter(QImageReader::supportedImageFormats()));
    if (!path.isEmpty())
        openFile(path);
}

bool PictureWindow::openFile(const QString &path)
{
    QString error;
    std::optional<QImage> picture;
    {
        BusyCursor busy;
        picture = readAnyPicture(path, &error);
    }
    if (!picture) {
        Messages::error(QStringLiteral("Nie można otworzyć pliku ") + QDir::toNativeSeparators(path)
                            + QStringLiteral(":\n") + error,
                        this);
        return false;
    }
    replacePicture(*picture);
    return true;
}

void PictureWindow::scaleChanged(int)
{
    refresh();
}

void PictureWindow::applyScale()
{
    const int step = m_scale->value();
    if (m_picture.isNull() || step == NaturalScaleStep)
        return;
    BusyCursor busy;
    m_status->setText(QStringLiteral("Zmieniam skalę..."));
    m_status->repaint();
    const QSize size = scaledSize(m_picture.size(), step);
    QImage scaled(size, QImage::Format_RGB32);
    scaled.fill(Qt::white);
    {
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), m_picture);
    }
    m_status->clear();
    replacePicture(scaled);
}

void PictureWindow::crop(const QRect &viewRectangle)
{
    const QRect part = pictureFromView(viewRectangle, m_scale->value(), m_picture.size());
    if (part.isEmpty())
        return; // a click, or a frame outside the picture: nothing to cut
    replacePicture(m_picture.copy(part));
}

void PictureWindow::reject()
{
    if (m_changed) {
        const Messages::Answer answer = Messages::ask(Messages::Kind::Confirmation, QStringLiteral("Czy zapisać zmiany ?"),
                                                      Messages::Buttons::YesNoCancel, this);
        if (answer == Messages::Answer::Cancel)
            return;
        if (answer == Messages::Answer::Yes && !handBack())
            return;
    }
    QDialog::reject();
}

bool PictureWindow::handBack()
{
    if (m_picture.isNull()) {
        m_changed = false;
        emit pictureCleared(m_kind);
        return true;
    }
    if (m_handBackOnly) {
        m_changed = false;
        emit pictureChosen(m_kind, m_picture);
        return true;
    }
    const PictureTarget target = pictureTarget(m_storedName, m_imagesFolder, m_suggestedName);
    if (target.path.isEmpty()) {
        Messages::error(target.error, this);
        return false;
    }
    QString error;
    bool written;
    {
        BusyCursor busy;
        written = m_kind == Kind::Visit ? writeJpeg(target.path, m_picture, &error)
                                        : PictureFile::write(target.path, m_picture, &error);
    }
    if (!written) {
        Messages::error(error, this);
        return false;
    }
    m_storedName = target.storedValue;
    m_changed = false;
    emit pictureSaved(m_kind, target.storedValue);
    return true;
}

} // namespace vortan::imaging
