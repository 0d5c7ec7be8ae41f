#pragma once

// The views that the workstation's lookups and checks read and that no version
// step makes: the participant's branches and principals (q_contrag), its
// investors, branches and principals (q_CTOSD_contr), its principals
// (q_entrustors), every known person (q_persons) and its own accounts of type
// "S" (q_self_account_S), its own sections that clients' sections are linked
// to (q_krvh_sections); the columns the initial schema has and older
// databases lack (s_update_log.apply_date and error_str,
// sections.person_id_krvh, the account opening order's order01.change and
// order01.dp_is_oper); and the table of the code lists that order pages
// keep beside their body (o84_tabs) with the counter its keys come from
// (tab_id); and the table of identity document kinds (docum_types) that
// questionnaires choose from; the pages of the questionnaire and section
// orders' newest descriptors, of the intake and withdrawal 30 and 31 and of
// the compensation orders 13/0 and 13/1 where they have none. A closing step
// of every update run: each view is made or replaced in place and each table
// made when missing, so a run on a database that has them changes nothing. A
// run that stops below the version the views are written for leaves them to
// the run that reaches it.
void CreateProgramRelations();

// Raised whenever what CreateProgramRelations makes changes, so that the
// resources' digest changes and databases already at the program's version
// take the new relations at their next start.
constexpr int kProgramRelationsRevision = 9;
