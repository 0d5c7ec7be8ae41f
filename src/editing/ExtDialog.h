#pragma once

#include "coreui/WidgetMessageService.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TFrmErrorListCustom;

// The extended message dialog: an icon, a message, up to two buttons whose
// captions come from a message-box flag set, and a details pane that can be
// opened and closed, holding a text or a list of lines.
class TfrmExtDialog : public QDialog
{
public:
    explicit TfrmExtDialog(QWidget* parent = nullptr);

    // The icon (flags & 0xF0) and the button set (flags & 0x0F); an
    // unsupported button set raises before the dialog is shown.
    void SetFlags(int Flags);
    // Opens (True) or closes the details pane.
    void ShowDetails(bool Value);
    bool Details() const;
    // Escape gives the safe answer of the button set: No, Cancel, or
    // "Исправить" (back to the errors); OK where OK is all there is.
    void reject() override { done(m_escapeResult); }

    QLabel* imgIcon = nullptr;
    QLabel* lbText = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* DetailsBtn = nullptr;
    QWidget* DetailsPanel = nullptr;
    QPlainTextEdit* mmText = nullptr;
    QListWidget* lbMessageText = nullptr;

private:
    int m_okResult = 1;
    int m_cancelResult = 2;
    int m_escapeResult = 1;
};

// The program's message service: its boxes as the widget service shows them,
// its messages with details in the extended message dialog (a details widget
// in the details pane in place of the text and the lines).
class TExtDialogMessageService : public TWidgetMessageService
{
public:
    // The question of a series that can be cancelled (MB_YESNOTOALLCANCEL) in
    // TfrmMessageDialogYesNoToAll; every other box as the widget service shows it.
    int ShowMessage(TMessageKind kind, const QString& caption, const QString& text, int flags,
                    QObject* control) override;
    int ShowDetailedMessage(const TDetailedMessage& message) override;
};

// The message and the details text (shown when not blank) through the message
// service: in the program, the extended message dialog; answers the modal
// result (1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No).
int ShowExtMessage(const QString& Msg, const QString& Details, int Flags, bool CancelEnabled, bool ShowDetails);
// The same with the details as a list of lines, collapsed.
int ShowExtMessageList(const QString& Msg, const QStringList& Lines, int Flags, bool CancelEnabled);
// The same without details.
int ShowExtMessageNoDetails(const QString& Msg, int Flags);
// The message with the error list frame in the opened details pane, where the
// user reads, copies and chooses its lines, and no details button; a service
// that shows no widgets is given the list's lines. The frame is
// closed (what the user marked is kept) and freed before the answer.
int ShowExtMessageFrame(const QString& Msg, TFrmErrorListCustom* ErrorList, int Flags, bool CancelEnabled);
