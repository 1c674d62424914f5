#pragma once

#include <QDialog>
#include <QImage>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace vortan::chart {

// One tooth's description ("Opis") or photograph ("Zdjęcie"), one page at a time. "Zamknij" hands
// the result to the card, which keeps it for its save; "Anuluj" and Escape drop what was done here
// and nothing else.
class ToothDetailWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ToothDetailWindow(QWidget *parent = nullptr);

    // The description after "Zamknij"; nothing after "Anuluj".
    std::optional<QString> editDescription(int tooth, const QString &description);
    // The photograph page: the picture shown first (null: none) and why it could not be read.
    // After "Zamknij" with a changed picture: the new one (null: removed); nothing otherwise.
    std::optional<QImage> editPhotograph(int tooth, const QImage &picture, const QString &loadError);
    // Both without showing the window.
    void prepareDescription(int tooth, const QString &description);
    void preparePhotograph(int tooth, const QImage &picture, const QString &loadError);

    // The picture viewer's result, shown from now on.
    void showPicture(const QImage &picture);

    QPlainTextEdit *descriptionEdit() const { return m_text; }
    QLabel *pictureLabel() const { return m_picture; }
    QLabel *pictureStatus() const { return m_status; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    // A click on the picture: the card opens the picture viewer for the tooth.
    void pictureClicked(int tooth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepAndClose();

    QStackedWidget *m_pages;
    QLabel *m_title;
    QPlainTextEdit *m_text;
    QLabel *m_picture, *m_status;
    QPushButton *m_close, *m_cancel;
    int m_tooth = 0;
    QImage m_shown;
    bool m_pictureChanged = false;
};

} // namespace vortan::chart
