#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

namespace vortan {

class BusyCursor;

// The waiting window "Proszę czekać...": borderless, on top, centred, two lines filled by the caller
// and a running animation. The hourglass is shown while it is up. A caller that is done starts its
// close timer, so the last lines stay readable for a moment.
class WaitWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WaitWindow(QWidget *parent = nullptr);
    ~WaitWindow() override;

    void setLines(const QString &first, const QString &second);
    void showCentred();
    void startCloseTimer() { m_closeTimer.start(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_first;
    QLabel *m_second;
    QProgressBar *m_animation;
    QTimer m_closeTimer;
    std::unique_ptr<BusyCursor> m_busy;
};

} // namespace vortan
