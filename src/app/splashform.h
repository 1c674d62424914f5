#pragma once

#include <QWidget>

class QLabel;

namespace vortan::app {

// The start-up window: borderless, on top, centred, with the progress of the launch in words.
class SplashForm : public QWidget
{
    Q_OBJECT
public:
    explicit SplashForm(QWidget *parent = nullptr);
    void appendLine(const QString &line);
    QString text() const;

private:
    QLabel *m_text;
};

} // namespace vortan::app
