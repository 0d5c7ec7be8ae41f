#pragma once

class QSqlDatabase;

// A session the server ended (a restart, an administrator, a network cut) is
// noticed by the next statement only, and every statement after it fails the
// same way until the connection is opened anew. A run (receive, send, a turn of
// the background exchange) therefore begins by making sure its thread's
// connections work: each is probed with a cheap statement and reopened, with
// the settings it was opened with and the session settings the program gives
// every connection, when the probe fails.

// Probes and, when lost, reopens the calling thread's connection and its second
// (autonomous) connection. A connection inside an open transaction is in use and
// is left alone; so is a thread without a data module. When the server cannot be
// reached, raises Exception "Соединение с сервером базы данных потеряно, ..."
// with the reason found by the connect diagnosis.
void ReopenLostConnection();

// The same for one connection; true when it had to be reopened.
bool ReopenIfLost(QSqlDatabase& connection);
