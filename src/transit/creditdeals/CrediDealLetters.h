#pragma once

#include <QString>

// The information letters on settlement REPO: the code each carries in its
// HTML file, and the state of the participant's credit form that letters
// RK2 and RK3 report.

// The code of the letter's HTML file (META "DOC_CODE", trimmed), recorded as
// the document's current DOC_CODE; for RK2 and RK3 the credit form's state is
// recorded too. Empty for a document without its file or without a code.
QString ReadLetterDocCode(int docId);

// The state the letter's file reports (META "CREDIFORM_STATUS") recorded as
// the INTR_STATUS of the current credit form of the number and date it names
// ("CREDIFORM_NUM", "CREDIFORM_DATE" as yyyy-mm-dd); nothing unless both are
// given. RK2 marks the form as the current one, " (действующая)", and takes
// the mark off every other form. A date that is no date raises.
void UpdateCrediFormStatus(const QString& htmlFile, const QString& code);

// True when the deal is linked to an information letter on settlement REPO
// whose current code is the code.
bool HasRepoLetter(int dealDocId, const QString& code);
