#pragma once

#include "gui/app/MessageKind.h"
#include "gui/app/TTypeDialog.h"

#include <QString>

// One call made to the scripted prompter.
struct PromptRecord
{
    enum class Call { DialogApp, InfoMessage, AlertMessage, MessageBox, Question };

    Call call = Call::DialogApp;
    TTypeDialog typeDialog = tdInfo;                    // DialogApp only
    MessageKind messageKind = MessageKind::Information; // MessageBox and Question only
    QString caption;
    QString title; // DialogApp only
    QString text;
    QString button1;          // DialogApp only
    QString button2;          // DialogApp only
    int defaultButton = 0;    // DialogApp only
    QString expandCaption;    // DialogApp only
    QString expandText;       // DialogApp only
    bool askedAnswer = false; // the call needed an answer from the queue
    bool answered = false;    // ... and the queue had one
    bool result = false;      // what the call returned
};
