#pragma once

#include "editing/forms/FrameBaseTypeF.h"

#include <QChar>
#include <QString>

class QWidget;

// The family of bank requisites frames (rouble, currency, clearing,
// deregistration ...). Their fields form one block: a field declared
// ctRequiredInBlock is required only while something in the frame is filled,
// by the frame's own IsBlockEmpty.
class TframeCustomBankRequisition : public TFrameBaseTypeF
{
    Q_OBJECT

public:
    explicit TframeCustomBankRequisition(QWidget* parent = nullptr);
    ~TframeCustomBankRequisition() override;

    // The fields with a ctRequiredInBlock check lose their ctRequired checks;
    // then, unless the block is empty, each gets a ctRequired check with the
    // caption of its in-block check. Run before every check and marking, so
    // that it follows what the row holds now; the in-block checks stay, so a
    // frame emptied again has nothing required.
    void ResolveBlockChecks() override;
    // Writes the text typed into the frame's own bound line edits, not yet
    // left, into their fields.
    void FixChanges() override;

protected:
    // The trimmed text of the field in ds's current row; empty without a row
    // or for a field the row lacks.
    QString RowText(const QString& field) const;
};

// The characters a SWIFT message field may hold: a character above the blank
// that is not a Latin letter, a digit or one of " .,-()/'+:?" (nor CR/LF)
// answers character 0, i.e. the key is swallowed; anything else is answered
// as it is.
QChar SwiftCharKeyFilter(QChar key);

// A key filter: the character a typed key puts into an edit, 0 to swallow it.
using TKeyFilterFunc = QChar (*)(QChar key);

// Puts the filter on the edit and on the line edits it is made of (those get
// the keys): a typed character the filter answers 0 for is swallowed. Only
// typing is filtered; pasted text is left to the frame's checks. Installing
// on the same edit again replaces the filter.
void InstallKeyFilter(QWidget* edit, TKeyFilterFunc filter);
// InstallKeyFilter with NumericKeyFilter (digits, the blank, the decimal
// separator, control characters): the account edits.
void InstallNumericKeyFilter(QWidget* edit);
// InstallKeyFilter with SwiftCharKeyFilter.
void InstallSwiftKeyFilter(QWidget* edit);

// The check of a frame that a page embeds: the frame reports without a page,
// and every result it adds gets the page's index here, so that choosing it
// in the error list opens that page. Answers the frame's SyntaxCheck.
bool SyntaxCheckOnPage(TFrameBaseTypeF& frame, int pageIndex);
