#pragma once

#include <QString>

#include <cstdint>

// The journal of what happened to each document and who did it (table
// s_change_log); the greatest log_id is the latest event. Readers elsewhere
// rely on the layout of each event's parameters, given with its code.
namespace ChangeLogEvent {
// A document was created and its body saved; p1 the source document's id when copied.
inline constexpr char CreateDoc[] = "CREATEDOC";
// The edit window saved changes.
inline constexpr char Change[] = "CHANGE";
// p1 the status code before, p2 the one after.
inline constexpr char ChangeStatus[] = "CHANGESTATUS";
// p1 the keep status code before, p2 the one after.
inline constexpr char ChangeKeepStatus[] = "CHNGKEEPSTAT";
// p1 the new read mark, "Y" or "N".
inline constexpr char ChangeDocRead[] = "CHNGDOCREAD";
// p5 the subject of the signing certificate.
inline constexpr char Sign[] = "SIGN";
// An agreement was concluded.
inline constexpr char Agreed[] = "AGREED";
} // namespace ChangeLogEvent

// Writes one journal row: the event at the server's clock, each empty
// parameter as NULL and every other one as given (line breaks as blanks), all
// values bound. Opens no transaction: a caller whose change and journal row
// must stand or fall together calls it inside its own.
void AddChangeLog(int docId, int userId, const QString& eventId, const QString& p1 = QString(),
                  const QString& p2 = QString(), const QString& p3 = QString(), const QString& p4 = QString(),
                  const QString& p5 = QString());

enum class TDocStatus : std::uint8_t;

// The status the document had before its latest change into PMERROR (the old
// code of that change); RECEIVED when there is none or it is unknown.
TDocStatus StatusBeforePMError(int docId);

// The s_users id of the logged-in user (the session parameter "UserID").
int LoggedInUserId();
