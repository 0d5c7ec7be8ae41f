#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

// The source XML of a meeting instruction (CA041, CA042, CA043) from its
// tables: the instruction with its list of instructions, their rights holders
// with their address lines and their votes, and the foreign nominee, read from
// iso_voting_instructions and its child tables; the business application
// header from the order (sender, receiver, business service), its document
// (message id and creation time), the row's message type and the instruction
// it replaces. Written as the ISO 20022 message "MeetingInstruction" without
// empty elements, indented UTF-8.

// A row of a select: its values by column name.
using TSourceRow = QVariantMap;
// Answers every row of the select.
using TSourceRowReader = std::function<QList<TSourceRow>(const QString& sql)>;

// The message of the document, read through the reader; empty when the
// document has no row in iso_voting_instructions.
QByteArray MeetingInstructionSourceXml(qlonglong docId, const TSourceRowReader& read);

// Stores a row and answers its new id (the key column of the table).
using TSourceRowWriter = std::function<int(const QString& table, const TSourceRow& values)>;
// The instruction list of the message as rows: each instruction of
// iso_instructions, then its rights holders (iso_rights_holder) each followed
// by its address lines (iso_address), then its votes (iso_voting_details),
// each row with the document's id and its parent's new id; an empty text is
// NULL. A vote the message gives the instruction itself (every question,
// "ALL", or a count of no action) stays on the instruction's row.
void WriteMeetingInstructionRows(const QByteArray& xml, qlonglong docId, const TSourceRowWriter& write);
