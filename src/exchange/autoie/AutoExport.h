#pragma once

#include "exchange/background/Exchangers.h"

#include <QString>

#include <functional>

// The receiving exchanger of the automatic export/import: each turn receives
// and imports what the depository sent, like the background receiver, then,
// holding the export semaphore, hands over what the importers queued in
// pg_exports: received documents to INBOX, reports about orders taken from
// OUTBOX to REPORTS with a note beside the order in SENT, and receipts to the
// sent document's folder in SENT.
//
// Every file meant for the participant's program is first written into a
// hidden staging folder (".zelt-part-*") beside its target and renamed into
// place, so that the program never reads half a file; a staging folder left by
// a killed turn is removed at the next turn, whose queue still holds the row.
// A hand-over whose files cannot all be written puts nothing in place and
// leaves its row waiting for the next turn; the rows after it go on.
class TAutoExport : public TOnlineReceiver
{
public:
    TAutoExport();
    ~TAutoExport() override;

    bool SkipMessagesWithError() const { return FSkipMessagesWithError; }
    void SetSkipMessagesWithError(bool value) { FSkipMessagesWithError = value; }
    // The INBOX folder, with a trailing separator.
    QString ExportPath() const { return FExportPath; }
    // A different path deactivates the exchanger before it is stored.
    void SetExportPath(const QString& value);

    // Called at named points of a hand-over ("document", "report", "note",
    // "receipt"), once the files are staged and before they are put in place;
    // for tests that end the process there.
    static void SetStagePoint(std::function<void(const QString& point)> hook);

protected:
    void Activate() override;
    void ExecuteEx() override;

private:
    void HandOver(int docId, const QString& mesType, int fileId);
    void ExportDoc(int docId);
    void ExportReport(int docId);
    void ExportReceipt(int docId, const QString& mesType, int fileId);
    // The plug-in's look at a folder just filled; a refusal becomes a system message.
    void ParseInbox(const QString& folder, int docId);
    void Log(const QString& text);

    bool FSkipMessagesWithError = false;
    QString FExportPath;
};
