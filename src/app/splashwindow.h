#pragma once

#include <QWidget>

class QLabel;

namespace vortan::app {

// The start-up window: borderless, on top, centred, with the progress of the launch in words.
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);
    void appendLine(const QString &line);
    QString text() const;

private:
    QLabel *m_text;
};

} // namespace vortan::app
