-- The first statements of every superuser session of scripts/db.
--
-- The main role owns the program's database and may plant settings in it that
-- every later session starts with (ALTER DATABASE ... SET role, search_path):
-- a superuser session that began as the main role would do the main role's
-- bidding, or take a revocation as the main role's and fail quietly.  So the
-- session drops any role it was handed, resolves names in pg_catalog and its
-- own temporary schema only, and goes no further unless it really is the
-- superuser it logged in as.
SET SESSION AUTHORIZATION DEFAULT;
SET ROLE NONE;
SET search_path = pg_catalog, pg_temp;
DO $$
BEGIN
    IF CURRENT_USER OPERATOR(pg_catalog.<>) SESSION_USER
       OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r
                       WHERE r.rolname OPERATOR(pg_catalog.=) CURRENT_USER AND r.rolsuper) THEN
        RAISE EXCEPTION '管理会话没有以超级用户身份运行，已停止'
              USING DETAIL = pg_catalog.format('current_user %s, session_user %s', CURRENT_USER, SESSION_USER);
    END IF;
END;
$$;
