#pragma once

// The key by which a row of table locks names the database session that holds
// it: column session_key (integer, NULL allowed: rows of older programs carry
// none) and the sequence locks_session_key_seq (integer, from 1, cycling) that
// hands the keys out. The holder keeps a session-level advisory lock under the
// key, so a row whose session is gone can be told from a held one. A closing
// step of every update run that reaches the version the lock tables are written
// for; a run on a database that has them changes nothing.
void AddLockSessionKeys();

// Raised whenever what AddLockSessionKeys makes changes, so that the resources'
// digest changes and databases already at the program's version take it at
// their next start.
constexpr int kLockSessionKeysRevision = 1;
