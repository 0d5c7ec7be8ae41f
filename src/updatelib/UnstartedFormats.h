#pragma once

// The newest format of an operation whose switch-over calendar
// (FormatSwitchOver.h) never begins on a database this library makes. The
// calendar takes each operation from the format the workstation's first
// database held to the newest; the money withdrawal (19/9) first comes in a
// group that is offered only while the third format of the questionnaire
// order 05 is active, which begins with first formats (of orders 01, 03, 05
// and 90) no database of this library holds. So no format of it would ever
// be active. The same holds for the orders of that chain: the account and
// section questionnaires (01, 03, 90) have no active format, and the
// clients' and members' questionnaires (05, 06) stay on their first formats,
// which only that chain would move; and for the transfers with a
// counterparty of the 17 family (17/0 to 17/30), their chain beginning with a
// switch from their first formats. Where none of an operation's descriptors
// is active, or only its stuck first format, its newest one is made active
// (and the first one inactive); an operation that has another active format
// keeps it, and a database below the version that brings that format has no
// row to change. The cancelling order 70, whose only format is one of those
// first ones, is given that format where the database has none of order 70:
// its descriptor, active, with its exchange template and the orders' schema,
// its export statement and its page. A closing step of every update run.
void ActivateUnstartedFormats();

// Raised whenever what ActivateUnstartedFormats makes changes, so that the
// resources' digest changes and databases already at the program's version
// take it at their next start.
constexpr int kUnstartedFormatsRevision = 5;
