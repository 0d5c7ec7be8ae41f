-- The forms of the first version of the database: the print forms and DBF
-- templates that its order formats name. The rows are announced empty; the
-- closing step loads each form from the library's resources. Later versions
-- announce their own forms.
insert into rpt_templates (print_form_id)
  values (1), (2), (3), (4), (5), (6), (7), (8), (10), (11), (12), (13), (14)
go

insert into dbf_templates (template_id)
  select g from generate_series(1, 16) g
go
