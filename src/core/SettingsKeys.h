#pragma once

#include "core/IniValues.h"
#include "core/vnStorage.h"

// Every key of VORN_SS.INI, declared once with its section, type and default. Keys whose section
// is numbered (registrations, highlighting styles) declare their key names; the section name is
// built where the number is known.
namespace vorn::Settings {

// Start-up and browser options.
inline constexpr Setting<bool> AutoOpenConnectWindow{"Options", "Auto open connect window", true};
inline constexpr Setting<bool> AutoOpenDatabaseBrowser{"Options", "Auto open database browser",
                                                       false};
inline constexpr Setting<bool> AutoOpenSqlEditor{"Options", "Auto open SQL editor", false};
inline constexpr Setting<qint32> InitialWindow{"Options", "Initial window",
                                               0}; // 0 browser, 1 editor
inline constexpr Setting<bool> GridLimit{"Options", "Grid limit", true};
inline constexpr Setting<qint32> GridLimitValue{"Options", "Grid limit value", 100};
// The key has always been spelled so; files in the field depend on it.
inline constexpr Setting<bool> IncludeSysObjects{"Options", "Include sys objects in DataBrower",
                                                 false};
inline constexpr Setting<bool> ColorSysObjects{"Options", "Color sys objects in DataBrowser",
                                               false};
// The data browser falls back to red; the Options dialog shows black when the key is missing.
inline constexpr Setting<qint32> SysObjectColor{"Options", "System object color in DataBrowser",
                                                RgbColor(255, 0, 0)};
inline constexpr TColor SysObjectColorOptionsDefault = 0;

// Editor options.
inline constexpr Setting<bool> SeparateTabPerFile{"Editor", "Separate tab per file", true};
inline constexpr Setting<bool> RestoreFiles{"Editor", "Restore files", false};
inline constexpr Setting<qint32> EasyEditSourceOpts{"Editor", "EasyEditSourceOpts", 451};
inline constexpr Setting<qint32> KeyMapping{"Editor", "Key Mapping", 0};
inline constexpr Setting<qint32> BlockIndent{"Editor", "Block indent", 2};
inline constexpr Setting<const char*> TabStops{"Editor", "Tab stops", "8"};
inline constexpr Setting<const char*> FontName{"Editor", "Font name", "Courier New"};
inline constexpr Setting<qint32> FontSize{"Editor", "Font size", 10};
inline constexpr Setting<bool> FontBold{"Editor", "Font bold", false};
inline constexpr Setting<bool> RightMargin{"Editor", "Right margin", true};
inline constexpr Setting<bool> Gutter{"Editor", "Gutter", true};
inline constexpr Setting<qint32> RightMarginSize{"Editor", "Right margin size", 80};
inline constexpr Setting<qint32> GutterWidth{"Editor", "Gutter width", 32};
inline constexpr Setting<bool> ParserStylesPresent{"Editor", "Editor parser styles present", false};

// Highlighting styles: section StyleSectionPrefix + N, N = 0..16.
inline constexpr const char* StyleSectionPrefix = "Syntax highlighting style";
inline constexpr const char* StyleBackground = "Background color";
inline constexpr const char* StyleForeground = "Foreground color";
inline constexpr const char* StyleBold = "Bold";
inline constexpr const char* StyleItalic = "Italic";
inline constexpr const char* StyleUnderline = "Underline";

// DDL script options.
inline constexpr Setting<qint32> ScriptOptionSetting{"Script Options", "Script Option Setting", 4};
inline constexpr Setting<bool> ExcludeBracketsInDdl{"Script Options", "Exclude brackets in DDL",
                                                    false};

// Registrations: section "Registrations", then RegistrationSectionPrefix + N.
inline constexpr Setting<qint32> RegistrationCount{"Registrations", "Count", 0};
inline constexpr const char* RegistrationSectionPrefix = "Registration";
inline constexpr const char* RegAutoConnect = "AutoConnect";
inline constexpr const char* RegConnectString = "ConnectString";
inline constexpr const char* RegLastConnect = "LastConnect";
inline constexpr const char* RegName = "Name";
inline constexpr const char* RegDBType = "DBType";
inline constexpr const char* RegDefaultName = "<unnamed>";

// The SQL editor's recent files: keys "0".."9", most recent at 0.
inline constexpr const char* SqlEditorMruSection = "SQLEditorMRUs";

// Data access.
inline constexpr Setting<const char*> OdbcDriver{"Connection", "ODBC driver", "FreeTDS"};
inline constexpr Setting<qint32> LoginTimeout{"Connection", "Login timeout", 15}; // seconds
inline constexpr Setting<qint32> QueryTimeout{"Connection", "Query timeout", 0};  // 0 = none

// The Help menu: the mailing list joined by mail and the web site the About box links to.
inline constexpr Setting<const char*> MailingListAddress{"Help", "Mailing list address",
                                                         "vorn-users-subscribe@lists.vorn-sql.org"};
inline constexpr Setting<const char*> WebAddress{"Help", "Web address", "https://vorn-sql.org"};

// The sandbox server: the password of its built-in sa login (empty by default: the sandbox is a
// local stand-in), and the passwords its sample logins are given when the sandbox is created.
inline constexpr Setting<const char*> SandboxSaPassword{"Sandbox", "sa password", ""};
inline constexpr Setting<const char*> SandboxBookkeeperPassword{"Sandbox", "bookkeeper password",
                                                                "ledger"};
inline constexpr Setting<const char*> SandboxClerkPassword{"Sandbox", "clerk password", "counter"};
inline constexpr Setting<const char*> SandboxWebshopPassword{"Sandbox", "webshop password",
                                                             "storefront"};

} // namespace vorn::Settings
