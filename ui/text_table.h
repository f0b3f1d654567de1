#pragma once
// Every text of the setup window, in all 16 languages (text_table.cpp holds the rows).

#include <span>
#include <string_view>

#include "ui/texts.h"

namespace qv::ui::texts {

// Window title
extern const TranslatedText window_title_setup;      // "Quolix RamDisk Setup"
extern const TranslatedText window_title_uninstall;  // "Uninstall Quolix RamDisk"

// Page headings
extern const TranslatedText heading_install;
extern const TranslatedText heading_update;
extern const TranslatedText heading_install_again;
extern const TranslatedText heading_remove;
extern const TranslatedText heading_options;
extern const TranslatedText heading_license;
extern const TranslatedText heading_installing;
extern const TranslatedText heading_updating;
extern const TranslatedText heading_removing;
extern const TranslatedText heading_installed;
extern const TranslatedText heading_updated;
extern const TranslatedText heading_removed;
extern const TranslatedText heading_not_installed;
extern const TranslatedText heading_not_removed_completely;

// Version line
extern const TranslatedText version_line;      // "Version {}": a version
extern const TranslatedText version_replaces;  // this version, then the installed one

// Folder chooser
extern const TranslatedText folder_dialog_title;
extern const TranslatedText folder_problem_not_local_ntfs;
extern const TranslatedText folder_problem_not_empty;  // "{}": the folder
extern const TranslatedText folder_problem_leads_elsewhere;
extern const TranslatedText folder_problem_semicolon;
extern const TranslatedText folder_problem_service_data;
extern const TranslatedText folder_problem_percent;
extern const TranslatedText folder_problem_too_long;
extern const TranslatedText folder_problem_ends_in_space;
extern const TranslatedText folder_problem_others_can_change;

// Progress steps; the first is shared by both lists
extern const TranslatedText step_closing_app;
extern const TranslatedText step_copying_files;
extern const TranslatedText step_installing_driver;
extern const TranslatedText step_starting_service;
extern const TranslatedText step_adding_to_windows;
extern const TranslatedText step_ejecting_disks;
extern const TranslatedText step_removing_service;
extern const TranslatedText step_removing_driver;
extern const TranslatedText step_removing_files;

// Caption buttons ("Close" is button_close)
extern const TranslatedText caption_minimize;
extern const TranslatedText caption_maximize;

// Button bar
extern const TranslatedText button_options;          // "Options…"
extern const TranslatedText button_remove_ellipsis;  // "Remove…"
extern const TranslatedText button_back;
extern const TranslatedText button_cancel;
extern const TranslatedText button_install;
extern const TranslatedText button_update;
extern const TranslatedText button_install_again;
extern const TranslatedText button_remove;
extern const TranslatedText button_done;
extern const TranslatedText button_close;  // also the Close caption button

// Start page
extern const TranslatedText start_introduction;
extern const TranslatedText start_folder_summary;  // "{}": the install folder
extern const TranslatedText start_driver_summary;
extern const TranslatedText console_notice;  // also the options page's PATH row
extern const TranslatedText disks_stay_notice;
extern const TranslatedText driver_replaced_notice;
extern const TranslatedText other_driver_notice;
extern const TranslatedText license_link;
extern const TranslatedText license_acceptance_installing;
extern const TranslatedText license_acceptance_updating;
extern const TranslatedText startup_problem_not_administrator;
extern const TranslatedText startup_problem_old_windows;
extern const TranslatedText startup_problem_other_processor;
extern const TranslatedText startup_problem_no_payload;
extern const TranslatedText service_asking_notice;
extern const TranslatedText service_silent_notice;

// Removal confirmation page
extern const TranslatedText removal_summary;
extern const TranslatedText delete_data_label;
extern const TranslatedText delete_data_note;
extern const TranslatedText ram_disk_folders_warning;  // "{}": the users, as one string
extern const TranslatedText removal_service_silent_notice;
extern const TranslatedText removal_service_silent_disks_notice;

// Options page
extern const TranslatedText options_folder_heading;
extern const TranslatedText options_change_folder;
extern const TranslatedText options_shortcuts_heading;
extern const TranslatedText options_start_menu;
extern const TranslatedText options_desktop;
extern const TranslatedText options_command_line_heading;
extern const TranslatedText options_path_note;
extern const TranslatedText options_start_with_windows_heading;
extern const TranslatedText open_app;  // also the done page's check row
extern const TranslatedText options_tray_only;

// Done page
extern const TranslatedText done_restart;
extern const TranslatedText done_driver_on_restart;
extern const TranslatedText done_start_menu_note;
extern const TranslatedText done_kept_settings;

// Failure page
extern const TranslatedText failure_undone;
extern const TranslatedText failure_show_log;

// Choosers
extern const TranslatedText appearance_heading;
extern const TranslatedText appearance_system;
extern const TranslatedText appearance_light;
extern const TranslatedText appearance_dark;
extern const TranslatedText scope_all_users;
extern const TranslatedText scope_only_me;
extern const TranslatedText folder_problem_above_unreadable;

// Plural texts; the count is the number of RAM disks
extern const PluralText update_eject_notice;
extern const PluralText removal_eject_notice;

struct NamedText {
  std::string_view name;
  const TranslatedText* text;
};
struct NamedPluralText {
  std::string_view name;
  const PluralText* text;
};

// Every text above, in the order above, for reviews and checks.
std::span<const NamedText> all_texts();
std::span<const NamedPluralText> all_plural_texts();

}  // namespace qv::ui::texts
