-- The registration date of a repository questionnaire.

do $$
begin
  if f_column_exists('rpz2_ankets', 'reg_date') = 0 then
    alter table rpz2_ankets add reg_date timestamp(3);
  end if;
end
$$
go
