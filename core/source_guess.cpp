/*
 * Guesses which language or text format a file's first lines are written in, and spots diffs and
 * comma- or tab-separated tables. GuessSourceLanguage looks each line up in a SignIndex, built
 * once from kSigns and keyed by first character, and counts each matching sign at most three
 * times. It adds scores for two-line shapes: underlined titles, include guards, nested YAML keys
 * and make rules. Scores are summed by Family, and the leading family must clear MinGuessWeight,
 * hold two distinct signs and double the runner-up before its member is chosen. An Emacs mode line
 * in the first two non-blank lines decides before any score, and so do a few host-language marks
 * (autoconf, m4, yacc, a Go or Java package line); an empty string means no guess.
 */
#include "core/source_guess.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/text_rules.h"

namespace kx {

namespace {

// The order of these values must follow kNames, which is indexed by them, and LangCount sizes
// every per-language array, so a new language goes in before LangCount and gets its name at the
// same place in kNames.
enum Lang : int {
    C, Cpp, ObjC, Java, CSharp, Python, JavaScript, TypeScript, Go, Rust, Shell, Perl, Pod, Ruby, Lua, Make, CMake,
    Markdown, Rst, Css, Sql, Yaml, Fortran, Pascal, Tcl, M4, Elisp, Lisp, Batch, Tex, Texinfo, Awk, Po, Dtd,
    Yacc, LangCount
};

// One sign of a language: the line (at column 0, or after its indentation)
// begins with `prefix`, holds `contains`, ends with `suffix` and does not
// hold `without`; all that are given must hold. `exact`: the line is the
// prefix and nothing more. `noCase`: letters compare in any case.
struct Sign {
    // The language whose score a hit raises; Family may later fold it into another language's
    // total.
    Lang lang;
    int weight;
    // True: the prefix is compared with the raw line, so any indentation defeats the sign. False:
    // it is compared with the line stripped of blanks.
    bool col0;
    std::string_view prefix, contains = {}, suffix = {}, without = {};
    bool exact = false;
    bool noCase = false;
    // Only the shell ";;" sign sets this: a line such as ";;" that begins with ";" is not counted
    // as a case branch's end.
    std::string_view notPrefix = {};  // nor begins with this
};

// The signs, strongest first within a language. A sign counts at most
// three times, so a long file of one construct does not outweigh the rest.
// The weights: 3 for constructs that hardly occur in another language, 2
// for those a few share, 1 for common ones.
constexpr Sign kSigns[] = {
    // C and C++
    {C, 3, true, "#include <"},
    {C, 3, true, "#include \""},
    {C, 2, true, "#define "},
    {C, 2, true, "#ifndef "},
    {C, 2, true, "#ifdef "},
    {C, 2, true, "#endif"},
    {C, 1, true, "#if "},
    {C, 2, true, "#undef "},
    {C, 2, true, "#pragma "},
    {C, 2, true, "typedef "},
    {C, 2, true, "extern "},
    {C, 1, true, "static ", "(", {}, "="},
    {C, 3, true, "int main("},
    {C, 1, true, "void "},
    {C, 2, false, "", "sizeof("},
    {C, 2, false, "", "malloc("},
    {C, 1, false, "", "NULL"},
    {C, 2, false, "return 0;", {}, {}, {}, true},
    {Cpp, 3, true, "namespace ", {}, {}, "eval"},
    {ObjC, 3, true, "#import "},
    {ObjC, 3, true, "@interface "},
    {ObjC, 3, true, "@implementation "},
    {ObjC, 3, true, "@end", {}, {}, {}, true},
    {Cpp, 3, false, "template <"},
    {Cpp, 3, false, "template<"},
    {Cpp, 3, false, "", "std::"},
    {Cpp, 2, false, "public:", {}, {}, {}, true},
    {Cpp, 2, false, "private:", {}, {}, {}, true},
    {Cpp, 2, false, "protected:", {}, {}, {}, true},
    {Cpp, 2, true, "using namespace "},
    {Cpp, 2, false, "", "nullptr"},
    {Cpp, 1, false, "", "::"},
    // Java and C#
    {Java, 3, true, "package ", {}, ";", "::"},
    {Java, 3, true, "import ", ".", ";", "\""},
    {Java, 3, true, "public class "},
    {Java, 3, true, "public final class "},
    {Java, 3, true, "public abstract class "},
    {Java, 3, true, "public interface "},
    {Java, 3, false, "@Override", {}, {}, {}, true},
    {Java, 3, false, "", "System.out."},
    {Java, 2, false, "", "public static void main"},
    {Java, 2, false, "private final "},
    {Java, 2, false, "private static final "},
    {CSharp, 3, true, "using System"},
    {CSharp, 2, true, "namespace ", {}, {}, "::"},
    {CSharp, 3, false, "", "{ get; set; }"},
    {CSharp, 2, false, "public override "},
    // Python
    {Python, 3, true, "def ", "(", ":"},
    {Python, 2, false, "def ", "(", ":"},
    {Python, 3, true, "class ", {}, ":", "{"},
    {Python, 3, true, "from ", " import "},
    {Python, 2, true, "import ", {}, {}, ";"},
    {Python, 3, false, "", "__name__ =="},
    {Python, 3, false, "elif ", {}, ":"},
    {Python, 3, false, "except", {}, ":"},
    {Python, 3, false, "try:", {}, {}, {}, true},
    {Python, 2, false, "pass", {}, {}, {}, true},
    {Python, 2, false, "\"\"\""},
    {Python, 2, false, "", "self."},
    {Python, 1, false, "return None", {}, {}, {}, true},
    {Python, 2, false, "", " is not None"},
    {Python, 3, true, "def ", "->"},
    {Python, 3, false, "", "__all__"},
    {Python, 2, false, "", {}, ": ..."},
    {Python, 2, false, "with ", " as ", ":"},
    {Python, 2, false, "for ", " in ", ":"},
    {Python, 3, false, "else:", {}, {}, {}, true},
    {Python, 1, false, "if ", {}, ":"},
    // JavaScript and TypeScript
    {JavaScript, 3, false, "'use strict';"},
    {JavaScript, 3, false, "\"use strict\";"},
    {JavaScript, 3, false, "", "module.exports"},
    {JavaScript, 3, false, "const ", "require("},
    {JavaScript, 3, false, "var ", "require("},
    {JavaScript, 3, true, "export default "},
    {JavaScript, 2, true, "export function "},
    {JavaScript, 2, true, "export const "},
    {JavaScript, 3, true, "import ", " from '"},
    {JavaScript, 3, true, "import ", " from \""},
    {JavaScript, 2, false, "", "function("},
    {JavaScript, 2, false, "", "function ("},
    {JavaScript, 2, false, "", "=> {"},
    {JavaScript, 2, false, "", "console.log("},
    {JavaScript, 2, false, "", "document."},
    {JavaScript, 1, false, "", "window."},
    {JavaScript, 2, false, "", " === "},
    {JavaScript, 2, false, "", " !== "},
    {JavaScript, 1, false, "let "},
    {JavaScript, 1, false, "var ", " = "},
    {JavaScript, 1, false, "const ", " = ", ";"},
    {TypeScript, 3, false, "", ": string"},
    {TypeScript, 3, false, "", ": number"},
    {TypeScript, 3, false, "", ": boolean"},
    {TypeScript, 3, true, "import type "},
    {TypeScript, 3, true, "export interface "},
    {TypeScript, 3, true, "interface ", {}, "{"},
    {TypeScript, 2, true, "export type "},
    // Go
    {Go, 3, true, "package ", {}, {}, "."},
    {Go, 3, true, "func "},
    {Go, 3, true, "import (", {}, {}, {}, true},
    {Go, 3, true, "import \""},
    {Go, 3, true, "type ", " struct {"},
    {Go, 3, false, "", "err != nil"},
    {Go, 2, false, "", " := "},
    {Go, 2, false, "", "fmt."},
    // Rust
    {Rust, 3, true, "fn "},
    {Rust, 3, false, "pub fn "},
    {Rust, 3, false, "pub(crate) "},
    {Rust, 3, false, "impl "},
    {Rust, 3, false, "impl<"},
    {Rust, 3, false, "let mut "},
    {Rust, 3, false, "#[derive("},
    {Rust, 3, false, "#[cfg("},
    {Rust, 3, false, "", "&self"},
    {Rust, 2, true, "use ", "::", ";"},
    {Rust, 2, true, "mod ", {}, ";"},
    {Rust, 2, false, "pub struct "},
    {Rust, 2, false, "pub enum "},
    {Rust, 2, false, "", ".unwrap()"},
    // shell
    {Shell, 3, false, "fi", {}, {}, {}, true},
    {Shell, 3, false, "esac", {}, {}, {}, true},
    {Shell, 2, false, "done", {}, {}, {}, true},
    {Shell, 3, false, "", {}, "; then"},
    {Shell, 3, false, "", {}, "; do"},
    {Shell, 3, false, "if [ "},
    {Shell, 3, false, "if [[ "},
    {Shell, 3, false, "elif [ "},
    {Shell, 3, false, "case ", {}, " in"},
    {Shell, 3, false, "", {}, ";;", {}, false, false, ";"},
    {Shell, 2, false, "export ", "="},
    {Shell, 2, false, "", "2>/dev/null"},
    {Shell, 2, false, "", "\"$@\""},
    {Shell, 3, false, "complete -"},
    {Shell, 1, false, "local "},
    {Shell, 1, false, "echo "},
    {Shell, 2, true, "", "() {"},
    // Perl and its documentation
    {Perl, 3, true, "use strict;"},
    {Perl, 3, true, "use warnings;"},
    {Perl, 3, true, "package ", "::", ";"},
    {Perl, 3, true, "sub "},
    {Perl, 3, false, "my $"},
    {Perl, 3, false, "my @"},
    {Perl, 3, false, "my %"},
    {Perl, 2, false, "my ("},
    {Perl, 3, false, "", "$self->"},
    {Perl, 2, false, "", " =~ "},
    {Perl, 2, false, "", "@_"},
    {Perl, 2, true, "1;", {}, {}, {}, true},
    {Perl, 2, true, "__END__", {}, {}, {}, true},
    {Perl, 1, true, "use ", {}, ";"},
    {Pod, 3, true, "=head1"},
    {Pod, 3, true, "=head2"},
    {Pod, 3, true, "=pod"},
    {Pod, 2, true, "=cut"},
    {Pod, 2, true, "=item"},
    {Pod, 2, true, "=over"},
    // Ruby
    {Ruby, 3, true, "require_relative "},
    {Ruby, 2, true, "require '"},
    {Ruby, 2, true, "module ", {}, {}, ";"},
    {Ruby, 2, false, "def ", {}, {}, ":"},
    {Ruby, 2, false, "end", {}, {}, {}, true},
    {Ruby, 3, false, "attr_accessor "},
    {Ruby, 3, false, "attr_reader "},
    {Ruby, 3, false, "", " do |"},
    {Ruby, 2, true, "class ", " < "},
    {Ruby, 1, false, "puts "},
    // Lua
    {Lua, 3, false, "local function "},
    {Lua, 2, false, "local ", " = "},
    {Lua, 2, false, "", " ~= "},
    {Lua, 1, false, "end", {}, {}, {}, true},
    {Lua, 1, false, "if ", {}, " then"},
    {Lua, 1, false, "--"},
    {Lua, 2, false, "", "require(\""},
    {Lua, 2, false, "", {}, " do", "{"},
    // make
    {Make, 3, true, ".PHONY:"},
    {Make, 3, false, "ifeq ("},
    {Make, 3, false, "ifneq ("},
    {Make, 3, false, "", "$(CC)"},
    {Make, 3, false, "", "$(MAKE)"},
    {Make, 3, false, "", "$(wildcard "},
    {Make, 3, false, "", "$(patsubst "},
    {Make, 3, false, "", "$(shell "},
    {Make, 3, true, "-include "},
    {Make, 2, true, "", " := "},
    {Make, 2, true, "", " += "},
    {Make, 2, true, "", " ?= "},
    {Make, 2, true, "", "$(", ":", "="},
    {Make, 2, true, "%.", ": %."},
    {Make, 1, true, "include "},
    {Make, 1, true, "", "$@"},
    // CMake (commands in any case)
    {CMake, 3, false, "cmake_minimum_required(", {}, {}, {}, false, true},
    {CMake, 3, false, "add_executable(", {}, {}, {}, false, true},
    {CMake, 3, false, "add_library(", {}, {}, {}, false, true},
    {CMake, 3, false, "target_link_libraries(", {}, {}, {}, false, true},
    {CMake, 3, false, "target_include_directories(", {}, {}, {}, false, true},
    {CMake, 3, false, "find_package(", {}, {}, {}, false, true},
    {CMake, 3, false, "endif()", {}, {}, {}, false, true},
    {CMake, 3, false, "endforeach()", {}, {}, {}, false, true},
    {CMake, 3, false, "endfunction()", {}, {}, {}, false, true},
    {CMake, 3, false, "endmacro()", {}, {}, {}, false, true},
    {CMake, 3, false, "list(append ", {}, {}, {}, false, true},
    {CMake, 3, false, "get_filename_component(", {}, {}, {}, false, true},
    {CMake, 3, false, "", "${CMAKE_"},
    {CMake, 3, false, "find_program(", {}, {}, {}, false, true},
    {CMake, 3, false, "find_path(", {}, {}, {}, false, true},
    {CMake, 3, false, "find_library(", {}, {}, {}, false, true},
    {CMake, 3, false, "mark_as_advanced(", {}, {}, {}, false, true},
    {CMake, 3, false, "find_package_handle_standard_args(", {}, {}, {}, false, true},
    {CMake, 2, false, "set (", {}, {}, {}, false, true},
    {CMake, 2, false, "if (", {}, ")", "{", false, true},
    {CMake, 3, false, "endif (", {}, {}, {}, false, true},
    {CMake, 2, false, "set(", {}, {}, {}, false, true},
    {CMake, 2, false, "foreach(", {}, {}, {}, false, true},
    {CMake, 2, false, "message(", {}, {}, {}, false, true},
    {CMake, 2, false, "install(", {}, {}, {}, false, true},
    {CMake, 2, false, "macro(", {}, {}, {}, false, true},
    {CMake, 1, false, "if(", {}, {}, {}, false, true},
    {CMake, 1, false, "include(", {}, {}, {}, false, true},
    {CMake, 1, false, "function(", {}, {}, {}, false, true},
    // Markdown and reStructuredText (underlines are weighed apart)
    {Markdown, 3, true, "```"},
    {Markdown, 2, false, "", "]("},
    {Markdown, 1, true, "# "},
    {Markdown, 2, true, "## "},
    {Markdown, 2, true, "### "},
    {Markdown, 1, true, "* "},
    {Markdown, 1, true, "- "},
    {Markdown, 1, false, "", "**"},
    {Rst, 3, true, ".. ", "::"},
    {Rst, 3, true, ".. _"},
    {Rst, 3, false, "", ":ref:`"},
    {Rst, 3, false, "", ":func:`"},
    {Rst, 3, false, "", ":class:`"},
    {Rst, 3, false, "", ":meth:`"},
    {Rst, 2, false, "", "``"},
    {Rst, 1, false, "", {}, "::", ")"},
    // CSS
    {Css, 3, false, "", "!important"},
    {Css, 3, true, "@media "},
    {Css, 2, true, "@import "},
    {Css, 2, true, "@font-face"},
    {Css, 3, false, "color: ", {}, ";"},
    {Css, 3, false, "background", ": ", ";"},
    {Css, 3, false, "margin", ": ", ";"},
    {Css, 3, false, "padding", ": ", ";"},
    {Css, 3, false, "font-", ": ", ";"},
    {Css, 3, false, "border", ": ", ";"},
    {Css, 3, false, "text-align: ", {}, ";"},
    {Css, 3, false, "display: ", {}, ";"},
    {Css, 2, false, "width: ", {}, ";"},
    {Css, 2, false, "height: ", {}, ";"},
    {Css, 1, false, "", "px;"},
    {Css, 3, false, "", "font-family:"},
    {Css, 3, false, "", "color: #"},
    {Css, 2, false, "", "{ margin: "},
    {Css, 2, false, "", "{ padding: "},
    // SQL (keywords in any case)
    {Sql, 3, false, "create table ", {}, {}, {}, false, true},
    {Sql, 3, false, "create index ", {}, {}, {}, false, true},
    {Sql, 3, false, "create unique index ", {}, {}, {}, false, true},
    {Sql, 3, false, "create view ", {}, {}, {}, false, true},
    {Sql, 3, false, "create trigger ", {}, {}, {}, false, true},
    {Sql, 3, false, "create or replace ", {}, {}, {}, false, true},
    {Sql, 3, false, "insert into ", {}, {}, {}, false, true},
    {Sql, 3, false, "delete from ", {}, {}, {}, false, true},
    {Sql, 3, false, "drop table ", {}, {}, {}, false, true},
    {Sql, 3, false, "alter table ", {}, {}, {}, false, true},
    {Sql, 3, false, "begin transaction", {}, {}, {}, false, true},
    {Sql, 3, false, "commit;", {}, {}, {}, true, true},
    {Sql, 3, false, "", " primary key", {}, {}, false, true},
    {Sql, 2, false, "", " not null", {}, {}, false, true},
    {Sql, 3, false, "", " varchar(", {}, {}, false, true},
    {Sql, 2, false, "select ", {}, {}, {}, false, true},
    {Sql, 2, false, "where ", {}, {}, {}, false, true},
    {Sql, 2, false, "values", {}, {}, {}, false, true},
    {Sql, 1, true, "-- "},
    {Sql, 3, false, "create function ", {}, {}, {}, false, true},
    {Sql, 3, false, "create type ", {}, {}, {}, false, true},
    {Sql, 3, false, "create schema ", {}, {}, {}, false, true},
    {Sql, 3, false, "create extension ", {}, {}, {}, false, true},
    {Sql, 3, false, "alter extension ", {}, {}, {}, false, true},
    {Sql, 3, false, "grant ", {}, {}, {}, false, true},
    {Sql, 3, false, "revoke ", {}, {}, {}, false, true},
    {Sql, 3, true, "\\echo "},
    {Sql, 2, false, "", "language c", {}, {}, false, true},
    {Sql, 2, false, "returns ", {}, {}, {}, false, true},
    // YAML (nested mappings and lists are weighed apart)
    {Yaml, 2, true, "---", {}, {}, {}, true},
    {Yaml, 2, false, "- ", ": "},
    // Fortran (in any case)
    {Fortran, 3, false, "subroutine ", {}, {}, {}, false, true},
    {Fortran, 3, false, "end subroutine", {}, {}, {}, false, true},
    {Fortran, 3, false, "end function", {}, {}, {}, false, true},
    {Fortran, 3, false, "end module", {}, {}, {}, false, true},
    {Fortran, 3, false, "end program", {}, {}, {}, false, true},
    {Fortran, 3, false, "implicit none", {}, {}, {}, false, true},
    {Fortran, 3, false, "integer ::", {}, {}, {}, false, true},
    {Fortran, 3, false, "integer, ", {}, {}, {}, false, true},
    {Fortran, 3, false, "real ::", {}, {}, {}, false, true},
    {Fortran, 3, false, "real(", {}, {}, {}, false, true},
    {Fortran, 3, false, "double precision", {}, {}, {}, false, true},
    {Fortran, 3, false, "character(len", {}, {}, {}, false, true},
    {Fortran, 3, false, "", "intent(in", {}, {}, false, true},
    {Fortran, 3, false, "call ", {}, {}, {}, false, true},
    {Fortran, 3, false, "end do", {}, {}, {}, false, true},
    {Fortran, 2, false, "end if", {}, {}, {}, false, true},
    {Fortran, 3, false, "print *", {}, {}, {}, false, true},
    {Fortran, 2, false, "write(", {}, {}, {}, false, true},
    {Fortran, 2, false, "program ", {}, {}, ";", false, true},
    {Fortran, 2, false, "module ", {}, {}, ";", false, true},
    {Fortran, 2, false, "use ", {}, {}, ";", false, true},
    {Fortran, 2, false, "contains", {}, {}, {}, true, true},
    // Pascal (in any case)
    {Pascal, 3, false, "unit ", {}, ";", {}, false, true},
    {Pascal, 3, false, "implementation", {}, {}, {}, true, true},
    {Pascal, 3, false, "uses ", {}, {}, {}, false, true},
    {Pascal, 3, false, "procedure ", {}, ";", {}, false, true},
    {Pascal, 3, false, "function ", "):", ";", {}, false, true},
    {Pascal, 3, false, "end.", {}, {}, {}, true, true},
    {Pascal, 2, false, "begin", {}, {}, {}, true, true},
    {Pascal, 2, false, "end;", {}, {}, {}, true, true},
    {Pascal, 2, false, "interface", {}, {}, {}, true, true},
    {Pascal, 2, false, "var", {}, {}, {}, true, true},
    {Pascal, 3, true, "{$"},
    {Pascal, 3, false, "", "writeln(", {}, {}, false, true},
    // Tcl
    {Tcl, 3, true, "proc ", "{"},
    {Tcl, 3, false, "package require "},
    {Tcl, 3, false, "namespace eval "},
    {Tcl, 3, false, "", "[expr "},
    {Tcl, 3, false, "", "[lindex "},
    {Tcl, 3, false, "lappend "},
    {Tcl, 3, false, "if {"},
    {Tcl, 3, false, "upvar "},
    {Tcl, 3, false, "array set "},
    {Tcl, 2, false, "variable "},
    {Tcl, 2, false, "set ", {}, {}, "("},
    {Tcl, 2, false, "foreach ", "{"},
    {Tcl, 1, false, "", "} else {"},
    // m4 and autoconf
    {M4, 3, true, "dnl"},
    {M4, 3, true, "AC_DEFUN("},
    {M4, 3, true, "AC_DEFUN(["},
    {M4, 3, false, "m4_"},
    {M4, 3, false, "AS_IF("},
    {M4, 2, true, "AC_"},
    {M4, 2, true, "AM_"},
    {M4, 3, false, "", "changequote("},
    {M4, 3, true, "define(`"},
    // Lisp: what Emacs Lisp and Common Lisp share counts for both
    {Elisp, 3, false, "", "(interactive"},
    {Elisp, 3, true, "(defcustom "},
    {Elisp, 3, true, "(defgroup "},
    {Elisp, 3, true, "(provide '"},
    {Elisp, 3, true, "(require '"},
    {Elisp, 3, true, ";;; ", ".el --- "},
    {Elisp, 2, false, "(setq "},
    {Elisp, 2, true, "(defun "},
    {Lisp, 2, true, "(defun "},
    {Elisp, 2, true, "(defvar "},
    {Lisp, 2, true, "(defvar "},
    {Elisp, 1, true, ";;; "},
    {Lisp, 1, true, ";;; "},
    {Lisp, 3, true, "(in-package "},
    {Lisp, 3, true, "(defpackage "},
    {Lisp, 3, true, "(defgeneric "},
    {Lisp, 3, true, "(declaim "},
    {Lisp, 2, true, "(defmethod "},
    {Lisp, 2, true, "(defclass "},
    // Windows batch (in any case)
    {Batch, 4, false, "@echo off", {}, {}, {}, false, true},
    {Batch, 2, false, "pause", {}, {}, {}, true, true},
    {Batch, 3, true, "rem ", {}, {}, {}, false, true},
    {Batch, 2, true, "::"},
    {Batch, 3, false, "goto ", {}, {}, {}, false, true},
    {Batch, 3, false, "", "%~", {}, {}, false, true},
    {Batch, 3, false, "", "%errorlevel%", {}, {}, false, true},
    {Batch, 3, false, "if exist ", {}, {}, {}, false, true},
    {Batch, 3, false, "setlocal", {}, {}, {}, false, true},
    {Batch, 3, false, "exit /b", {}, {}, {}, false, true},
    {Batch, 1, false, "set ", "=", {}, {}, false, true},
    // TeX and LaTeX, Texinfo
    {Tex, 3, true, "\\documentclass"},
    {Tex, 3, true, "\\usepackage"},
    {Tex, 3, true, "\\section{"},
    {Tex, 3, true, "\\subsection{"},
    {Tex, 3, true, "\\chapter{"},
    {Tex, 3, true, "\\newcommand"},
    {Tex, 3, true, "\\ProvidesPackage"},
    {Tex, 3, true, "\\NeedsTeXFormat"},
    {Tex, 3, true, "\\makeatletter"},
    {Tex, 2, false, "\\begin{"},
    {Tex, 2, false, "\\end{"},
    {Tex, 2, true, "\\def\\"},
    {Tex, 1, false, "", "\\label{"},
    {Texinfo, 3, true, "\\input texinfo"},
    {Texinfo, 3, true, "@node "},
    {Texinfo, 3, true, "@chapter "},
    {Texinfo, 3, true, "@section "},
    {Texinfo, 3, true, "@setfilename "},
    {Texinfo, 3, true, "@cindex "},
    {Texinfo, 3, true, "@deffn "},
    {Texinfo, 3, true, "@menu"},
    {Texinfo, 2, true, "@c "},
    {Texinfo, 2, true, "@end "},
    {Texinfo, 2, false, "", "@code{"},
    {Texinfo, 2, false, "", "@var{"},
    // awk
    {Awk, 3, true, "BEGIN {"},
    {Awk, 3, true, "END {"},
    {Awk, 3, false, "", "getline"},
    {Awk, 3, false, "", "gsub("},
    {Awk, 2, false, "", "substr("},
    {Awk, 2, false, "", "FS = "},
    {Awk, 1, false, "", "$0"},
    {Awk, 1, false, "", "NF"},
    {Awk, 1, false, "", "NR"},
    // gettext catalogues and DTDs
    {Po, 3, true, "msgid \""},
    {Po, 3, true, "msgstr \""},
    {Po, 3, true, "msgctxt \""},
    {Po, 3, true, "#, fuzzy"},
    {Po, 2, true, "#: "},
    {Dtd, 3, true, "<!ENTITY "},
    {Dtd, 3, true, "<!ELEMENT "},
    {Dtd, 3, true, "<!ATTLIST "},
    // yacc and bison grammars (the C in them counts for C)
    {Yacc, 3, true, "%%", {}, {}, {}, true},
    {Yacc, 3, true, "%token"},
    {Yacc, 3, true, "%union"},
    {Yacc, 3, true, "%{", {}, {}, {}, true},
    {Yacc, 2, true, "%type"},
    {Yacc, 2, true, "%left"},
};

// Indexed by Lang, so the order must match the enum; this gives GuessSourceLanguage's result
// whenever the leading family needs no further split.
constexpr std::array<std::string_view, LangCount> kNames = {
    "c",    "cpp",   "objc",  "java",     "csharp", "python", "javascript", "typescript", "go",    "rust",
    "shell", "perl", "pod",      "ruby",   "lua",    "make",       "cmake",      "markdown", "rst",
    "css",  "sql",   "yaml",     "fortran", "pascal", "tcl",       "m4",         "elisp", "lisp",
    "batch", "tex",  "texinfo",  "awk",    "po",     "dtd",        "yacc",
};

// Families whose members are told apart after the family leads: C++ and
// TypeScript add to C and JavaScript; POD to Perl.
Lang Family(Lang l) {
    // ObjC and Yacc scores add to C as well, so the C branch of GuessSourceLanguage (or the
    // earlier yacc test) tells them apart afterwards.
    switch (l) {
        case Cpp:
        case ObjC:
        case Yacc: return C;
        case TypeScript: return JavaScript;
        case Pod: return Perl;
        default: return l;
    }
}

// A string shorter than the prefix never matches; with noCase only the first p.size() characters
// go through EqualsNoCase.
bool StartsWith(std::string_view s, std::string_view p, bool noCase) {
    if (s.size() < p.size()) return false;
    return noCase ? EqualsNoCase(s.substr(0, p.size()), p) : s.substr(0, p.size()) == p;
}

bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Every part that is given must hold. Example: {Python, 3, true, "def ", "(", ":"} holds for the
// unindented "def f(x):", since the raw line starts with "def ", holds "(" and ends with ":". The
// indented "    def f(x):" fails col0 and is left to the weight-2 sign that compares the trimmed
// line.
bool Holds(const Sign& g, std::string_view raw, std::string_view trimmed, std::string_view lower) {
    const std::string_view line = g.col0 ? raw : trimmed;
    if (!g.prefix.empty()) {
        if (!StartsWith(line, g.prefix, g.noCase)) return false;
        if (g.exact && line.size() != g.prefix.size()) return false;
    }
    if (!g.contains.empty()) {
        // For noCase signs the search runs in the lowered line, so their `contains` strings must
        // be written in lower case or they never match.
        const std::string_view hay = g.noCase ? lower : trimmed;
        if (hay.find(g.contains) == std::string_view::npos) return false;
    }
    // Suffix, without and notPrefix are always tested against the trimmed line and in exact case,
    // even for col0 and noCase signs.
    if (!g.suffix.empty() && !EndsWith(trimmed, g.suffix)) return false;
    if (!g.without.empty() && trimmed.find(g.without) != std::string_view::npos) return false;
    if (!g.notPrefix.empty() && trimmed.starts_with(g.notPrefix)) return false;
    return true;
}

// ASCII letters, digits and underscore only; bytes above 127 are not identifier characters here.
bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "#ifndef FOO_H" followed by "#define FOO_H": an include guard.
bool IncludeGuard(std::string_view a, std::string_view b) {
    // Both prefixes are 8 characters long, so substr(8) is in range once starts_with has passed.
    if (!a.starts_with("#ifndef ") || !b.starts_with("#define ")) return false;
    const std::string_view x = TrimBlanks(a.substr(8)), y = TrimBlanks(b.substr(8));
    // The guard name must equal the first word of the #define. Example: "#ifndef FOO_H" then
    // "#define FOO_H 1" gives x = "FOO_H" and y's first word "FOO_H". An empty name or a different
    // one fails.
    if (x.empty() || x != y.substr(0, y.find_first_of(" \t"))) return false;
    // Only names holding "_H" or ending in INCLUDED count, so an ordinary #ifndef/#define pair is
    // not taken for a header guard.
    return x.find("_H") != std::string_view::npos || x.ends_with("INCLUDED") || x.ends_with("INCLUDED_");
}

// A line of underline characters as long as the title above it at least.
bool Underline(std::string_view line, std::string_view title, char& mark) {
    // The underline must be at least 3 characters and at least as long as the trimmed title.
    // Example: "Title" over "=====" passes, and "Title" over "==" fails.
    if (line.size() < 3 || title.empty() || line.size() < TrimBlanks(title).size()) return false;
    const char c = line[0];
    if (std::string_view("=-~^*+#\"'`").find(c) == std::string_view::npos) return false;
    // Every character of the underline must be the same mark.
    if (line.find_first_not_of(c) != std::string_view::npos) return false;
    // A title made only of the mark character (two rule lines in a row) is not an underlined
    // title; `mark` is written only when the result is true.
    if (TrimBlanks(title).find_first_not_of(c) == std::string_view::npos) return false;
    mark = c;
    return true;
}

// Count of signs in kSigns; it sizes the per-sign hit counters.
constexpr std::size_t kSignCount = sizeof(kSigns) / sizeof(kSigns[0]);

// The signs by the first character of their prefix (both cases for those
// that ignore case), apart for column 0 and after indentation, and those
// without a prefix: a line is held only against the signs it can match.
struct SignIndex {
    // Buckets of indices into kSigns by the prefix's first byte; the ids are 16-bit, so kSigns
    // must stay under 65536 entries.
    std::array<std::vector<std::uint16_t>, 256> Col0, Indented;
    std::vector<std::uint16_t> Anywhere;
    // Runs parallel to Anywhere, one key per sign; GuessSourceLanguage marks byte 0 as present, so
    // a sign keyed 0 is always tried.
    std::vector<unsigned char> AnywhereKey;  // lower case; 0 for none
    SignIndex() {
        for (std::size_t k = 0; k < kSignCount; ++k) {
            const Sign& g = kSigns[k];
            const auto id = static_cast<std::uint16_t>(k);
            if (g.prefix.empty()) {
                Anywhere.push_back(id);
                // A character the line must hold for the sign to match.
                const char key = !g.contains.empty() ? g.contains[0] : g.suffix.empty() ? '\0' : g.suffix.back();
                AnywhereKey.push_back(static_cast<unsigned char>(AsciiLowerChar(key)));
                continue;
            }
            auto& buckets = g.col0 ? Col0 : Indented;
            const char c = g.prefix[0];
            buckets[static_cast<unsigned char>(c)].push_back(id);
            // A noCase sign is filed under both cases of its first letter, so "create table " sits
            // under 'c' and 'C'; a non-letter is filed once, since neither branch adds it again.
            if (g.noCase && AsciiUpperChar(c) != c) buckets[static_cast<unsigned char>(AsciiUpperChar(c))].push_back(id);
            if (g.noCase && AsciiLowerChar(c) != c) buckets[static_cast<unsigned char>(AsciiLowerChar(c))].push_back(id);
        }
    }
};

// Built on the first call and kept for the rest of the program; a function-local static is
// initialised once even with concurrent first calls.
const SignIndex& Signs() {
    static const SignIndex index;
    return index;
}

// The language an Emacs mode line names ("-*- C++ -*-", "-*- mode: perl;
// coding: utf-8 -*-"): the author's own word, taken when the guess knows it.
std::string ModeLineLanguage(std::string_view line) {
    // Needs two "-*-" markers on the line; with only one there is no mode line.
    const std::size_t a = line.find("-*-");
    if (a == std::string_view::npos) return {};
    const std::size_t b = line.find("-*-", a + 3);
    if (b == std::string_view::npos) return {};
    std::string_view mode = line.substr(a + 3, b - a - 3);
    // A colon means the variables form: the value after "mode:" up to the next ";" is the name.
    // Example: "-*- mode: perl; coding: utf-8 -*-" gives " perl", trimmed and lowered to "perl".
    if (mode.find(':') != std::string_view::npos) {
        const std::string lowered = AsciiLower(mode);
        const std::size_t m = lowered.find("mode:");
        // A "mode:" preceded by an identifier character or '-' is part of another variable's name,
        // so the line names no mode.
        if (m == std::string::npos || (m > 0 && (IsIdentChar(lowered[m - 1]) || lowered[m - 1] == '-'))) return {};
        mode = mode.substr(m + 5);
        mode = mode.substr(0, mode.find(';'));
    }
    // Example: "-*- C++ -*-" gives "c++", which is not in the table below, so the signs decide.
    const std::string name = AsciiLower(TrimBlanks(mode));
    // Some results, "autoconf" and "tablegen", are not in kNames; they are returned as they stand.
    static constexpr std::pair<std::string_view, std::string_view> kModes[] = {
        // C and C++ are left to the signs: many C files say "Mode: C++".
        {"python", "python"},       {"perl", "perl"},
        {"cperl", "perl"},   {"sh", "shell"},      {"shell-script", "shell"},  {"bash", "shell"},
        {"makefile", "make"}, {"makefile-gmake", "make"}, {"tcl", "tcl"},      {"emacs-lisp", "elisp"},
        {"lisp", "lisp"},    {"m4", "m4"},         {"autoconf", "autoconf"},   {"yaml", "yaml"},
        {"sql", "sql"},      {"f90", "fortran"},   {"pascal", "pascal"},       {"ruby", "ruby"},
        {"lua", "lua"},      {"js", "javascript"}, {"javascript", "javascript"}, {"java", "java"},
        {"css", "css"},      {"markdown", "markdown"}, {"rst", "rst"},         {"latex", "tex"},
        {"tex", "tex"},      {"texinfo", "texinfo"}, {"awk", "awk"},           {"go", "go"},
        {"rust", "rust"},    {"tablegen", "tablegen"}, {"cmake", "cmake"},     {"objc", "objc"},
    };
    // The name must match a table entry exactly after lowering and trimming; anything else gives
    // an empty string.
    for (const auto& [mode, language] : kModes)
        if (name == mode) return std::string(language);
    return {};
}

}  // namespace

// Stops after MaxGuessLines non-blank lines or MaxGuessBytes bytes, whichever comes first, and
// returns an empty string when nothing wins clearly.
std::string GuessSourceLanguage(const std::vector<std::string_view>& lines) {
    const SignIndex& index = Signs();
    // Hit count per sign, capped at 3 in the loop so a repeated construct adds at most three times
    // its weight.
    std::array<std::uint8_t, kSignCount> hits{};
    std::array<int, LangCount> extra{};
    bool guard = false;
    // Two-line shape scores, each capped below: yamlNesting at 10, yamlKeys at 4, makeRules at 9.
    int yamlNesting = 0, yamlKeys = 0, makeRules = 0;
    // Column-0 autoconf and m4 marks, weighed after the loop to tell configure scripts from macro
    // files.
    bool autoconf = false, m4 = false, defun = false, output = false;
    std::string modeLine;
    std::string_view firstCode;
    std::size_t bytes = 0, seen = 0;
    std::string lower;
    std::string_view prev, prevRaw;
    bool inFence = false;  // inside a Markdown code fence: its code is the document's example, not the document
    // Each line's byte count includes one for its line break; blank lines add bytes but do not
    // count toward `seen`.
    for (std::size_t i = 0; i < lines.size() && seen < MaxGuessLines && bytes < MaxGuessBytes; ++i) {
        const std::string_view raw = lines[i];
        bytes += raw.size() + 1;
        const std::string_view t = TrimBlanks(raw);
        if (t.empty()) {
            // Clearing prev means two-line shapes only pair lines with nothing blank between them.
            prev = {};
            continue;
        }
        ++seen;
        // Checked before the length limit, so a long first line can still carry a mode line.
        if (seen <= 2 && modeLine.empty()) modeLine = ModeLineLanguage(t);
        // A line this long is packed code or data: its words prove nothing.
        if (t.size() > MaxGuessLineBytes) {
            prev = {};
            continue;
        }
        // Fences are recognised only at column 0. The fence line itself is still weighed, so
        // "```c" adds to Markdown while the lines up to the closing fence are skipped.
        const bool fenceLine = raw.starts_with("```");
        if (inFence && !fenceLine) {
            prev = {};
            continue;
        }
        if (fenceLine) inFence = !inFence;
        // A single buffer reused for every line; `lower` is only valid until the next line is
        // lowered.
        lower = AsciiLower(t);
        const auto weigh = [&](const std::vector<std::uint16_t>& ids) {
            for (const std::uint16_t k : ids)
                if (hits[k] < 3 && Holds(kSigns[k], raw, t, lower)) ++hits[k];
        };
        // t is non-empty here, so raw is too and raw[0] exists. Col0 signs are bucketed by the raw
        // line's first byte and indented ones by the trimmed line's first byte.
        weigh(index.Col0[static_cast<unsigned char>(raw[0])]);
        weigh(index.Indented[static_cast<unsigned char>(t[0])]);
        // Marks which lowered bytes the line holds, so signs without a prefix whose key byte is
        // absent are skipped without calling Holds.
        std::array<bool, 256> present{};
        present[0] = true;
        for (const char c : lower) present[static_cast<unsigned char>(c)] = true;
        for (std::size_t j = 0; j < index.Anywhere.size(); ++j) {
            const std::uint16_t k = index.Anywhere[j];
            if (hits[k] < 3 && present[index.AnywhereKey[j]] && Holds(kSigns[k], raw, t, lower)) ++hits[k];
        }

        // Shapes that take two lines.
        char mark = 0;
        // The underline must be unindented. '=' and '-' add 1 to both reStructuredText and
        // Markdown (setext headings); any other mark adds 3 to reStructuredText alone. Example:
        // "Title" over "~~~~~" gives Rst +3.
        if (raw == t && Underline(t, prev, mark)) {
            extra[Rst] = std::min(extra[Rst] + (mark == '=' || mark == '-' ? 1 : 3), 9);
            extra[Markdown] = std::min(extra[Markdown] + (mark == '=' || mark == '-' ? 1 : 0), 3);
        }
        // prevRaw == prev means the #ifndef line was unindented. The max keeps the bonus at 4
        // however many guards appear.
        if (!prev.empty() && prevRaw == prev && IncludeGuard(prev, t)) {
            guard = true;
            extra[C] = std::max(extra[C], 4);
        }
        if (t == "#pragma once") guard = true;
        // YAML: "key:" with nothing after it, then an indented entry; and
        // top-level keys written in lower case (mail and package headers
        // write theirs capitalised).
        if (!prev.empty() && prev.back() == ':' && raw.size() > t.size() && raw.size() - t.size() <= 8 &&
            (t.starts_with("- ") || t.find(": ") != std::string_view::npos || t.back() == ':') &&
            std::all_of(prev.begin(), prev.end() - 1, [](char c) { return IsIdentChar(c) || c == '-'; }))
            yamlNesting = std::min(yamlNesting + 5, 10);
        if (raw == t && t[0] >= 'a' && t[0] <= 'z') {
            const std::size_t colon = t.find(':');
            if (colon != std::string_view::npos && (colon + 1 == t.size() || t[colon + 1] == ' ') &&
                std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(colon),
                            [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; }))
                yamlKeys = std::min(yamlKeys + 1, 4);
        }
        // make: a target ("name: prerequisites") and a recipe line under it.
        if (!prev.empty() && prevRaw == prev && raw.starts_with('\t')) {
            // The target line must be unindented and have a colon that is neither first nor
            // followed by another character, and no '='. So "all: main.o" over a tab-indented
            // recipe adds 3, while "CFLAGS := -O2" and "a::b" do not.
            const std::size_t colon = prev.find(':');
            if (colon != std::string_view::npos && colon > 0 && prev.find('=') == std::string_view::npos &&
                (colon + 1 == prev.size() || prev[colon + 1] == ' '))
                makeRules = std::min(makeRules + 3, 9);
        }
        // Comment lines and anything starting with '#' (preprocessor lines, shell comments) are
        // skipped, so the package tests see the first real statement.
        if (firstCode.empty() && !t.starts_with("//") && !t.starts_with("/*") && !t.starts_with("*") &&
            !t.starts_with("#"))
            firstCode = t;
        // These marks are read only at column 0 of the raw line.
        if (raw.starts_with("AC_INIT(")) autoconf = true;
        if (raw.starts_with("AC_DEFUN(") || raw.starts_with("dnl ")) m4 = true;
        if (raw.starts_with("AC_DEFUN(")) defun = true;
        if (raw.starts_with("AC_OUTPUT") || raw.starts_with("AC_CONFIG_FILES(")) output = true;
        // prev holds the trimmed line and prevRaw the raw one; comparing them tells whether prev
        // was indented.
        prev = t;
        prevRaw = raw;
    }
    // Only blank lines, or none at all: no guess.
    if (seen == 0) return {};
    // The mode line wins over all scores and host marks, even when its name is not in kNames.
    if (!modeLine.empty()) return modeLine;

    // Top-level lower-case keys count only once some nesting was seen. Example: nesting 5 and 3
    // keys give extra[Yaml] = 8.
    extra[Yaml] += yamlNesting + (yamlNesting > 0 ? yamlKeys : 0);
    extra[Make] += makeRules;
    // Each language starts from its two-line shape score, and the sign weights are added on top.
    std::array<int, LangCount> score = extra;
    std::array<int, LangCount> signs{};
    for (std::size_t k = 0; k < kSignCount; ++k) {
        if (hits[k] == 0) continue;
        const Lang l = kSigns[k].lang;
        // Example: three "#include <" lines give 3 × 3 = 9 to C.
        score[l] += kSigns[k].weight * hits[k];
        // Counts distinct signs that matched, not hits; the leader needs two of them.
        ++signs[l];
    }
    // Each kind of two-line shape found counts as one more distinct sign.
    for (int l = 0; l < LangCount; ++l)
        if (extra[l] > 0) ++signs[l];
    // Nesting together with top-level keys gives YAML a second sign of its own.
    signs[Yaml] += yamlNesting > 0 && yamlKeys > 0;
    // What Emacs Lisp and Common Lisp share.
    std::array<int, LangCount> family{};
    // Folds members into their family through Family: Cpp, ObjC and Yacc into C, TypeScript into
    // JavaScript, Pod into Perl; both weights and sign counts are summed.
    std::array<int, LangCount> familySigns{};
    for (int l = 0; l < LangCount; ++l) {
        family[Family(static_cast<Lang>(l))] += score[l];
        familySigns[Family(static_cast<Lang>(l))] += signs[l];
    }
    // A language that holds another: shell in m4 and autoconf files, C in
    // grammars, any text in a Go or Java source's strings. The host's own
    // marks decide when they are there.
    // A macro file that defines macros is m4, even when it calls AC_INIT;
    // configure.ac may define a few but also writes its output files.
    if (autoconf && (!defun || output)) return "autoconf";
    // The m4 mark alone is not enough: the m4 family must also reach MinGuessWeight.
    if (m4 && family[M4] >= MinGuessWeight) return "m4";
    // Checked before the family comparison, because a grammar's C code can outweigh its own marks.
    // Example: "%token", "%union" and "%{" once each give 9.
    if (score[Yacc] >= 9) return "yacc";
    // A first statement "package X" without "::" (Perl's package form holds "::" and is left to
    // the scores).
    const bool packageLine = firstCode.starts_with("package ") && firstCode.find("::") == std::string_view::npos;
    // Go form: no ";" and no "." on the line. Example: "package main" returns "go" once the Go
    // family reaches MinGuessWeight, and "package com.example;" goes to the Java test below.
    if (packageLine && !firstCode.ends_with(";") && firstCode.find('.') == std::string_view::npos &&
        family[Go] >= MinGuessWeight)
        return "go";
    if (packageLine && firstCode.ends_with(";") && family[Java] >= MinGuessWeight) return "java";
    // Only a strictly greater weight takes the lead, so on a tie the earlier language stays best
    // and the other's equal weight becomes second.
    int best = -1, second = 0;
    for (int l = 0; l < LangCount; ++l) {
        if (family[l] == 0) continue;
        if (best < 0 || family[l] > family[best]) {
            if (best >= 0) second = std::max(second, family[best]);
            best = l;
        } else {
            second = std::max(second, family[l]);
        }
    }
    // The leader needs MinGuessWeight, two distinct signs and at least twice the runner-up.
    // Example: C 12 against Python 6 passes, and C 12 against Python 7 gives no guess. A tie
    // always fails, since best equals second.
    if (best < 0 || family[best] < MinGuessWeight || familySigns[best] < 2 || family[best] < 2 * second) return {};

    switch (best) {
        case C:
            // Only an include guard tells a header for sure: a source file's
            // head may hold declarations alone.
            if (guard) return "c-header";
            // Example: two different weight-3 Objective-C signs, or one hit twice, reach 6.
            if (score[ObjC] >= 6) return "objc";
            // One weight-3 C++ sign such as "std::" is enough for "cpp".
            return score[Cpp] >= 3 ? "cpp" : "c";
        // TypeScript's own signs must reach 6, for example two hits of the weight-3 type
        // annotations.
        case JavaScript: return score[TypeScript] >= 6 ? "typescript" : "javascript";
        // The Perl family led on POD marks alone when Perl's own score stays under 3.
        case Perl: return score[Perl] < 3 ? "pod" : "perl";
        case Fortran: {
            // Fixed form: comment lines with "C" or "*" in the first column,
            // statements from the seventh.
            int fixed = 0;
            // Unlike the main loop, this scans up to MaxGuessLines raw lines, blank ones included,
            // without the byte limit.
            for (std::size_t i = 0; i < lines.size() && i < MaxGuessLines; ++i) {
                const std::string_view l = lines[i];
                // A line that is just "C", "c" or "*", or has one of them followed by a space.
                if (!l.empty() && (l[0] == 'C' || l[0] == 'c' || l[0] == '*') && (l.size() == 1 || l[1] == ' '))
                    ++fixed;
            }
            // Two such comment lines are enough to call it fixed form.
            return fixed >= 2 ? "fortran-fixed" : "fortran";
        }
        // For languages no branch splits, best is the language itself, so its kNames entry is the
        // result.
        default: return std::string(kNames[best]);
    }
}

// Looks for three consecutive header lines anywhere in the list: the unified form "--- ", "+++ ",
// "@@ -" or the context form "*** ", "--- ", "***************". With fewer than three lines the
// answer is false.
bool LooksLikeDiff(const std::vector<std::string_view>& lines) {
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        const std::string_view a = lines[i], b = lines[i + 1], c = lines[i + 2];
        if (a.starts_with("--- ") && b.starts_with("+++ ") && c.starts_with("@@ -")) return true;
        if (a.starts_with("*** ") && b.starts_with("--- ") && c.starts_with("***************")) return true;
    }
    return false;
}

// Tries comma before tab, so text that passes both is called "csv". Each non-blank line must hold
// the same non-zero count of separators outside double quotes.
std::string GuessTable(const std::vector<std::string_view>& lines) {
    for (const char sep : {',', '\t'}) {
        std::size_t fields = 0, rows = 0;
        bool bad = false;
        // Reads at most 200 non-blank rows; the first bad line stops the scan.
        for (std::size_t i = 0; i < lines.size() && rows < 200 && !bad; ++i) {
            const std::string_view l = lines[i];
            if (TrimBlanks(l).empty()) continue;
            std::size_t n = 0;
            bool quoted = false;
            for (const char c : l) {
                // A doubled quote inside a quoted field toggles twice and leaves the state
                // unchanged; a quote still open at the line's end marks the line bad.
                if (c == '"') quoted = !quoted;
                else if (c == sep && !quoted) ++n;
            }
            // A field that runs over a line break, or a line of code that
            // happens to hold the separator, ends the table.
            if (quoted || n == 0 || (fields != 0 && n != fields)) bad = true;
            else if (l.back() == sep || l.back() == ';' || l.back() == '{' || l.front() == ' ') bad = true;
            // Every later row must match this first count. Example: "a,b,c" then "1,2,3" give n =
            // 2 twice, rows 2 and fields 2, which is enough for "csv"; "a,b" twice has fields 1
            // and is not.
            fields = n;
            ++rows;
        }
        // Two lines are enough when they hold three fields or more.
        if (!bad && (rows >= 3 || (rows == 2 && fields >= 2))) return sep == ',' ? "csv" : "tsv";
    }
    return {};
}

}  // namespace kx
