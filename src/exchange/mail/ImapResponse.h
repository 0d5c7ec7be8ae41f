#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

class TMailConnection;

// IMAP server responses read and taken apart.

// One value of a response: an atom (numbers, flags, "BODY[HEADER]"), a string
// (quoted or literal), a parenthesised list or NIL.
struct TImapValue
{
    enum class Kind { Atom, String, List, Nil };
    Kind kind = Kind::Atom;
    QByteArray text;
    QList<TImapValue> items;

    // True for an atom equal to the word without regard to case.
    bool isAtom(const char* word) const;
    // The atom as a number; -1 when it is not one.
    qint64 number() const;
};

// One response: untagged ("*"), a continuation request ("+") or the end of a
// command (its tag). A status response (OK, NO, BAD, BYE, PREAUTH) keeps its
// text, response code included; a data response its values.
struct TImapResponse
{
    QByteArray Tag;
    QByteArray Status;
    QByteArray Text;
    QList<TImapValue> Data;
};

// Reads one response from the session, with the literals it carries, as it
// came: lines with their CR LF and each literal's bytes after its "{n}".
QByteArray ReadImapResponse(TMailConnection& connection);
// Takes a response read so apart. Malformed input gives what could be read;
// a literal that runs past the end is cut there.
TImapResponse ParseImapResponse(const QByteArray& raw);
// A mailbox name or other text as an IMAP quoted string.
QByteArray ImapQuoted(const QByteArray& text);
// INTERNALDATE ("17-Jul-1996 02:44:25 -0700") as a moment; invalid when it does not read.
QDateTime ParseImapDate(const QByteArray& text);
// The code of a status text ("[UIDVALIDITY 3857529045] UIDs valid") as its words; empty without one.
QList<QByteArray> ImapResponseCode(const QByteArray& text);
