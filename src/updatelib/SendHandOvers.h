#pragma once

// The table in which a send run records that it handed a package to its
// channel (send_handovers): the exchange folder's file under its temporary
// name in the run's own transaction, a mail message or a web-service upload
// committed apart before the transmission and marked accepted once the
// channel took it. The next run reconciles with it, so that a crash between
// the hand-over and the run's commit neither sends a package twice nor loses
// one. With it, the answers a receive run owes the depository
// (send_owed_answers). A closing step of every update run; it changes nothing on a database
// that has the table. A run below the version the table is written for leaves
// it to the run that reaches it.
void CreateSendHandOvers();

// Raised whenever what CreateSendHandOvers makes changes (see the resources' digest).
constexpr int kSendHandOversRevision = 2;
