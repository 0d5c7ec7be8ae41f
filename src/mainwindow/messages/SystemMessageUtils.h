#pragma once

#include "core/log/SystemMessageType.h"

#include <QString>

// The journal of unattended events that the user should see later: rows of
// system_messages, shared by every workstation of the participant, written
// through the stored procedure p_add_system_message.

// The formats, stored as "TEXT" (0) and "HTML" (1).
enum TSystemMessageFormat { smfText = 0, smfHtml = 1 };

QString SystemMessageTypeCode(TSystemMessageType type);
QString SystemMessageFormatCode(int format);

// Writes a message; callable from any thread. User -1 is the session's user
// ("UserID"), an empty computer name the session's computer ("ComputerName");
// in a TEXT message every CR LF and every remaining CR becomes ":&", so the
// stored text is one line. Each call takes an additional connection of its
// own (AdditionalConnections.h) and gives it back. A message that cannot be written never disturbs the
// caller: the failure and the text that was lost go to the program log.
void AddSystemMessage(const QString& description, TSystemMessageType type, int userId = -1,
                      const QString& computerName = QString(), int format = smfText);

// The highest id of an error message ("E"), 0 when there is none; on the calling thread's connection.
int LastSystemMessageId();

// The name of the parameter that holds the highest error-message id the user has seen.
QString LastShowedSystemMessageIdParam();
// Stores the seen id for this run only (never written to the settings file).
void SetLastShowedSystemMessageId(int id);

// Shows the list of system messages modally.
void ShowSystemMessages();
