// Passwords are masked wherever a batch that names the password procedure or parameter may
// carry them.
#include <gtest/gtest.h>

#include "logtext/statement_mask.h"

namespace {

TEST(MaskSecrets, MasksEveryValueThatMayBeThePasswordAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        // One plain call, as the station sends it: the password alone.
        {"exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'demo1234', @labcode "
         "= 'KESTRA'",
         "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = '*****', @labcode = "
         "'KESTRA'"},
        {"validate_password 'Vaq',N'demo1234','KESTRA';",
         "validate_password 'Vaq','*****','KESTRA';"},
        {"exec validate_password 'Vaq', demo1234, 'K'",
         "exec validate_password 'Vaq', '*****', 'K'"},
        {"exec [validate_password] 'Vaq', -1234, 'K'",
         "exec [validate_password] 'Vaq', '*****', 'K'"},
        {"exec p @userpassword='it''s, here',@x=1", "exec p @userpassword='*****',@x=1"},
        {"exec p @UserPassword = demo1234, @b = x", "exec p @UserPassword = '*****', @b = x"},
        {"exec validate_password 'Vaq', null, default",
         "exec validate_password 'Vaq', null, default"},
        // Anything more: every string and comment, numbers given with '=', the values after the
        // procedure's name.
        {"exec lab..validate_password\n 'Vaq', -- who\n N'demo1234'\n, 'K'",
         "exec lab..validate_password\n '*****', -- *****\n '*****'\n, '*****'"},
        {"exec p @UserPassword/**/= - 1234, @b = 2",
         "exec p @UserPassword/* ***** */= '*****', @b = '*****'"},
        {"exec sp_executesql N'exec validate_password ''V'', ''demo1234''', 'K'",
         "exec sp_executesql '*****', '*****'"},
        {"exec('exec validate_password ''V'', ''demo1234''')", "exec('*****')"},
        // Bound through a variable first, repeated in a comment, given in a preceding select.
        {"declare @p nvarchar(128) = 'demo1234'; exec validate_password 'Vaq', @p, 'K'",
         "declare @p nvarchar(128) = '*****'; exec validate_password '*****', @p, '*****'"},
        {"declare @p int = 1234 set @q = -5 exec p @UserPassword = @p",
         "declare @p int = '*****' set @q = '*****' exec p @UserPassword = @p"},
        {"exec validate_password 'V','demo1234','K' -- demo1234",
         "exec validate_password '*****','*****','*****' -- *****"},
        {"exec validate_password 'V','x','K' /* was demo1234 /* nested */ */",
         "exec validate_password '*****','*****','*****' /* ***** */"},
        {"select 'demo1234'; exec validate_password 'V', 'x', 'K'; select 1",
         "select '*****'; exec validate_password '*****', '*****', '*****'; select 1"},
        {"select 'demo1234' -- then validate_password", "select '*****' -- *****"},
        // Texts the engine refuses: the values after the name, the unclosed rest.
        {"exec validate_password 'Vaq', 'demo1234", "exec validate_password '*****', '*****'"},
        {"exec validate_password 'Vaq' demo1234 'K'",
         "exec validate_password '*****' '*****' '*****'"},
        {"exec a 1; exec validate_password 'V',demo1234",
         "exec a 1; exec validate_password '*****','*****'"},
        {"exec p @UserPassword = 'unterminated", "exec p @UserPassword = '*****'"},
        {"exec validate_password 'V', 'x' /* demo1234",
         "exec validate_password '*****', '*****' '*****'"},
        {"exec validate_password 'V', demo1234 ^ x",
         "exec validate_password '*****', '*****' '*****'"},
        // No password named: left as written, comments and all.
        {"exec p @UserPasswordHint = 'keep' -- keep", "exec p @UserPasswordHint = 'keep' -- keep"},
        {"exec other_proc 'a', 'b', 1 /* c */", "exec other_proc 'a', 'b', 1 /* c */"},
        {"exec validate_passwords 'a'", "exec validate_passwords 'a'"},
        {"declare @p int = 1234", "declare @p int = 1234"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(logtext::maskSecrets(in), out) << in;
}

}  // namespace
