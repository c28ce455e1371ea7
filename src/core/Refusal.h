#pragma once

#include "core/TolipError.h"

#include <QString>

// An operation the current state does not allow, told with the texts its window shows: the caption of the
// message box, the title (task dialogs only) and the text. A refused operation has written nothing.
struct Refusal
{
    QString caption;
    QString title;
    QString text;

    bool isEmpty() const { return text.isEmpty(); }
};

// A refusal thrown from inside a write transaction, which it rolls back on its way out. Services whose results
// carry no message of their own refuse this way; the caller shows refusal() as the window does, and tolip-cli
// prints it and exits with status 1.
class RefusedError : public TolipError
{
public:
    explicit RefusedError(Refusal refusal) : TolipError(refusal.text), m_refusal(std::move(refusal)) {}
    RefusedError(const QString& caption, const QString& text) : RefusedError(Refusal{caption, QString(), text}) {}

    const Refusal& refusal() const { return m_refusal; }

private:
    Refusal m_refusal;
};
