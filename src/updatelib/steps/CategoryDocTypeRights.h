#pragma once

#include <QString>

#include <vector>

// Calls of the database's rights routine p_add_rights (document type, code,
// category code), several of them sent as one piece of PL/pgSQL that does
// what the calls one after another do, a statement for each table in place of
// a call for each right.

struct TDocTypeRight
{
    QString docType;
    QString orderTypeId;
    // Empty: no category is linked.
    QString categoryCode;
    // The call of p_add_rights with these values, as the right runs alone.
    QString call;
};

// Runs the calls of p_add_rights for the rights, in their order, as
// ExecuteKeptCall of each does: while a step keeps its statements, the piece
// travels with them; should it fail, the calls run one by one, to leave and
// raise what they leave and raise.
void AddDocTypeRightsTogether(const std::vector<TDocTypeRight>& rights);

// The PL/pgSQL that stands for the calls: the missing references of document
// type and code made in the order the calls first name them, the categories
// checked, the missing links to the categories and the rights of the standard
// groups added, each in the order of the calls (the groups in the order of
// s_groups). The names compare as the routine compares them: as texts, with
// letter case.
QString DocTypeRightsPlpgsql(const std::vector<TDocTypeRight>& rights);
