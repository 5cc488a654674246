// The password is masked by the parameter it is bound to, whatever form the call takes.
#include <gtest/gtest.h>

#include "lims/secrets.h"

namespace {

TEST(MaskSecrets, MasksThePasswordArgumentInEveryFormAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        // What the station sends.
        {"exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = 'demo1234', @labcode "
         "= 'KESTRA'",
         "exec lab.dbo.validate_password @source = 'Vaq', @UserPassword = '*****', @labcode = "
         "'KESTRA'"},
        // Positional: the second argument of the procedure.
        {"validate_password 'Vaq','demo1234','KESTRA'", "validate_password 'Vaq','*****','KESTRA'"},
        {"exec lab..validate_password\n 'Vaq', -- who\n N'demo1234'\n, 'K'",
         "exec lab..validate_password\n 'Vaq', -- who\n '*****'\n, 'K'"},
        {"exec validate_password 'Vaq', demo1234, 'K'",
         "exec validate_password 'Vaq', '*****', 'K'"},
        // Named, with comments and blanks around the '='.
        {"exec validate_password @UserPassword/**/= 'demo1234', @source='Vaq', @labcode='K'",
         "exec validate_password @UserPassword/**/= '*****', @source='Vaq', @labcode='K'"},
        {"exec p @userpassword='it''s, here',@x=1", "exec p @userpassword='*****',@x=1"},
        {"exec validate_password 'Vaq', @labcode = 'K', @UserPassword = -1234",
         "exec validate_password 'Vaq', @labcode = 'K', @UserPassword = '*****'"},
        // Not a password: left as written.
        {"exec p @UserPasswordHint = 'keep'", "exec p @UserPasswordHint = 'keep'"},
        {"exec other_proc 'a', 'b', 'c'", "exec other_proc 'a', 'b', 'c'"},
        {"exec validate_password 'Vaq', null, 'K'", "exec validate_password 'Vaq', null, 'K'"},
        // Texts the engine refuses: every value after the name is masked.
        {"exec validate_password 'Vaq', 'demo1234", "exec validate_password '*****', '*****'"},
        {"exec validate_password 'Vaq' 'demo1234' 'K'",
         "exec validate_password '*****' '*****' '*****'"},
        {"SET NOCOUNT ON exec validate_password 'Vaq','demo1234','K'",
         "SET NOCOUNT ON exec validate_password '*****','*****','*****'"},
        {"exec validate_password 'V','demo1234','K'; select 1",
         "exec validate_password '*****','*****','*****'; select 1"},
        {"exec a 1; exec validate_password 'V','demo1234'",
         "exec a 1; exec validate_password '*****','*****'"},
        {"exec p @UserPassword = 'unterminated", "exec p @UserPassword = '*****'"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(lims::maskSecrets(in), out) << in;
}

}  // namespace
