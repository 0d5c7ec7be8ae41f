#pragma once

// Gathers every table, view, procedure and function of the database that
// lies in a schema other than the database's own (the one its statements name
// unqualified) into that schema, so that later steps find them whoever made
// them. Where the own schema already has a procedure, view or function of the
// name, the other copy is dropped; likewise for the six side tables of the
// identity requests and order 35 that were made twice. Any other table that is
// in both schemas fails the move (and so the calling step). Objects that belong
// to an extension and an object named sp_addextendedproc stay where they are.
//
// With nothing outside the own schema it only says so in the protocol: no
// rights are asked for. Otherwise the connected user must own the database (or
// be a superuser), else the step fails with "Для выполнения данного скрипта
// необходима наличие у пользователя роли db_owner". Moved objects are given to
// the owner of the own schema (the database's owner where the schema belongs to
// whoever owns the database).
void MoveObjectsToDboSchema();
