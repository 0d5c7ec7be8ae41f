#pragma once

#include <QString>

// The views the corporate-action lists stand on: q_corp_acts (one row per
// corporate action with its shown status), q_corp_act_docs_status and
// q_docs_corp_acts (every document with the status a list shows). The shown
// status compares the server's date and time with the local deadline
// (cfinish_dat, ctfinish_da).

// The forms of q_corp_acts and q_docs_corp_acts.
enum class CorpActsViewForm {
    // Version 51: a finished action (OLFINISH) keeps its status, any other
    // turns OLDELAY on the finish day and OLEXPIRE after it; with the
    // documents' read mark.
    Version51,
    // Version 54: only new and running actions (OLNEW, OLPROGRESS) turn
    // OLDELAY or OLEXPIRE; the document list is v_documents_ext, which shows
    // the collection-of-list orders as DIRECT.
    Version54,
};

// Drops the three views (a failure is tolerated) and creates them again in
// that form; q_corp_act_docs_status keeps the owner-list module's form.
void ReplaceCorporateActionViews(CorpActsViewForm form);
