#pragma once

// What makes every received package and every channel message count once in
// the import journal, whatever two receive runs do at the same time:
//
//   imp_package_hashes (hash varchar(64), hash_kind varchar(1), primary key
//   (hash, hash_kind)): one row per hash of a received package, kind "R" for
//   the file as it arrived, "D" for its decrypted archive;
//   imp_channel_messages (channel varchar(16), message_key varchar(1000),
//   import_id integer, received timestamp(3), primary key (channel,
//   message_key)): the messages of the channels whose import was committed.
//   imp_package_work (hash varchar(64) primary key, package_name
//   varchar(255), host varchar(255), process varchar(64), started
//   timestamp(3)): the package a receive run is working on, committed before
//   the work and removed after it; a row whose process died names the
//   package that took it down.
//
// A closing step of every update run that reaches the version the journal is
// written for. The hashes table is filled, when it is made, with one row per
// distinct hash the journal holds already; packages received more than once
// before it existed keep all their rows and are named once in the protocol. A
// run on a database that has the tables changes nothing.
void CreateReceivedPackageKeys();

// Raised whenever what CreateReceivedPackageKeys makes changes, so that the
// resources' digest changes and databases already at the program's version
// take it at their next start.
constexpr int kReceivedPackageKeysRevision = 2;
