#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

// "Informasi Alasan Kertas Kerja Ditolak": the reason the server gave for rejecting a work paper, read-only,
// with "Koreksi Kertas Kerja" (accepts) and "Cancel".
class TFormDetailError : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDetailError(const QString& reason, QWidget* parent = nullptr);

    QTextEdit* memo() const { return m_memo; }
    QPushButton* koreksi() const { return m_koreksi; }

private:
    QTextEdit* m_memo;
    QPushButton* m_koreksi;
};
