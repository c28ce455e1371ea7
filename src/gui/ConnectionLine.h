#pragma once

#include <QWidget>

class QLabel;

// The line at the foot of the windows that ask the server: an online or offline picture and the text of the
// last probe ("Tidak ada koneksi internet" until the first one answers).
class ConnectionLine : public QWidget
{
public:
    explicit ConnectionLine(QWidget* parent = nullptr);

    void setConnected(bool connected);
    QLabel* label() const { return m_text; }

private:
    QLabel* m_online = nullptr;
    QLabel* m_offline = nullptr;
    QLabel* m_text = nullptr;
};
