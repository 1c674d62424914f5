#pragma once

#include "imaging/picturerules.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;

namespace vortan::imaging {

class PictureView;

// "Zdjęcie": the one window in which a picture is looked at and changed: the patient's photograph,
// a tooth photograph, a photo of a visit. The caller names the picture's file; the user pastes,
// opens, clears, copies, rescales and crops it; on closing the window asks whether to keep the
// changes and, on Yes, writes the file itself and hands the caller the value to store. A write
// that fails is reported, leaves the old file as it was, hands nothing back and keeps the window
// open with the user's picture.
class PictureWindow : public QDialog
{
    Q_OBJECT
public:
    using Kind = PictureKind;

    explicit PictureWindow(QWidget *parent = nullptr);
    ~PictureWindow() override;

    // Loads the picture the stored value names (looked up in the images folder) and shows the
    // window modally. `suggestedName` is the file's proper name in the images folder (P<ID>.dat,
    // <ID>Z<tooth>.dat, the visit photo's name). `subject` completes the caption: the patient's
    // surname and first name, the tooth number, the visit photo's file name (by default the
    // stored one).
    void edit(Kind kind, const QString &imagesFolder, const QString &storedName, const QString &suggestedName,
              const QString &subject = QString());
    // All of edit() but showing the window.
    void prepare(Kind kind, const QString &imagesFolder, const QString &storedName, const QString &suggestedName,
                 const QString &subject = QString());

    // A picture the caller holds in memory (the logo): shown as given, handed back on Yes through
    // pictureChosen or pictureCleared, never written to a file.
    void prepareWith(Kind kind, const QImage &picture);

    // The caller writes the picture itself (with its own save): Yes hands the picture back through
    // pictureChosen and writes no file.
    void setHandBackOnly(bool only) { m_handBackOnly = only; }
    QImage picture() const { return m_picture; }
    bool isChanged() const { return m_changed; }
    // Why the stored picture could not be shown; empty when it could (or there was none).
    QString loadError() const { return m_loadError; }
    int scaleStep() const;

    // The window's commands, as its buttons give them.
    void pasteFromClipboard();
    void clearPicture();
    void copyToClipboard();
    bool openFile(const QString &path);
    void applyScale();

    QPushButton *pasteButton() const { return m_paste; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *openButton() const { return m_open; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *applyScaleButton() const { return m_applyScale; }
    QPushButton *closeButton() const { return m_close; }
    QSlider *scaleSlider() const { return m_scale; }
    QCheckBox *cropBox() const { return m_cropBox; }
    QWidget *pictureView() const;

signals:
    // The picture was written; `storedName` is the value the caller stores (unchanged when the
    // old value already named the file).
    void pictureSaved(vortan::imaging::PictureWindow::Kind kind, const QString &storedName);
    // Hand-back-only mode: the picture the user kept, not yet written.
    void pictureChosen(vortan::imaging::PictureWindow::Kind kind, const QImage &picture);
    // The picture was removed; the caller clears its stored value. The old file stays on disk.
    void pictureCleared(vortan::imaging::PictureWindow::Kind kind);

public slots:
    // Closing asks about the changes: Cancel keeps the window, No closes it as it was, Yes hands the
    // picture back (and keeps the window open when that fails).
    void reject() override;

private:
    void chooseFile();
    void scaleChanged(int step);
    void crop(const QRect &viewRectangle);
    void replacePicture(const QImage &picture);
    void refresh();
    bool handBack();
    QImage loadStored(const QString &path, QString *error) const;

    Kind m_kind = Kind::Tooth;
    QString m_imagesFolder, m_storedName, m_suggestedName;
    QImage m_picture;
    QString m_loadError;
    bool m_changed = false;
    bool m_handBackOnly = false;

    QPushButton *m_paste, *m_clear, *m_open, *m_copy, *m_applyScale, *m_close;
    QSlider *m_scale;
    QLabel *m_scaleLabel, *m_status;
    QCheckBox *m_cropBox;
    QScrollArea *m_area;
    PictureView *m_view;
};

} // namespace vortan::imaging
