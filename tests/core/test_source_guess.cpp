#include <gtest/gtest.h>

#include "core/source_guess.h"
#include "core/text_structure.h"

using namespace kx;

namespace {

std::string Guess(const std::string& text) { return ReadTextStructure(ByteView(text)).Code; }

struct Case {
    const char* what;
    std::string text;
    const char* language;  // "" for no answer
};

TEST(SourceGuess, ClearEvidenceNamesTheLanguage) {
    const std::vector<Case> cases = {
        {"C source",
         "/* Copy a file. */\n#include <stdio.h>\n#include \"copy.h\"\n\nstatic int verbose;\n\n"
         "int main(int argc, char **argv)\n{\n    char *buf = malloc(sizeof(int) * 4);\n"
         "    if (buf == NULL)\n        return 1;\n    return 0;\n}\n",
         "c"},
        {"C header with its guard",
         "#ifndef GREET_H\n#define GREET_H\nint greet(const char *who);\n#endif\n", "c-header"},
        {"C++ source",
         "#include <vector>\n#include <string>\n\nnamespace demo {\n\ntemplate <typename T>\n"
         "class Box {\npublic:\n    explicit Box(T v) : v_(v) {}\nprivate:\n    T v_;\n};\n\n"
         "std::string name() { return std::string(\"box\"); }\n}  // namespace demo\n",
         "cpp"},
        {"Java without a package",
         "import java.util.List;\nimport java.util.ArrayList;\n\npublic class Names {\n    @Override\n"
         "    public String toString() {\n        System.out.println(\"x\");\n        return \"\";\n    }\n}\n",
         "java"},
        {"Python without an interpreter line",
         "## Settings helpers\nimport json\n\n\ndef load(path):\n    with open(path) as f:\n        return json.load(f)\n",
         "python"},
        {"Python class",
         "from dataclasses import dataclass\n\n\nclass Point:\n    def __init__(self, x):\n        self.x = x\n\n"
         "    def norm(self):\n        if self.x is not None:\n            return abs(self.x)\n        else:\n"
         "            return 0\n",
         "python"},
        {"JavaScript in a page",
         "// Toggle the menu.\ndocument.querySelector(\"#menu\").addEventListener(\"click\", () => {\n"
         "  document.body.classList.toggle(\"open\");\n});\n",
         "javascript"},
        {"Node module",
         "'use strict';\nconst path = require('path');\n\nmodule.exports = function (a, b) {\n"
         "  if (a === b) return path.join(a);\n  return b;\n};\n",
         "javascript"},
        {"TypeScript",
         "import { readFile } from 'fs';\n\nexport interface Options {\n  name: string;\n  size: number;\n}\n\n"
         "export function open(o: Options): boolean {\n  const ok = o.size !== 0;\n  return ok;\n}\n",
         "typescript"},
        {"Go",
         "// Package demo says hello.\npackage demo\n\nimport (\n\t\"fmt\"\n)\n\nfunc Hello(name string) error {\n"
         "\tmsg := fmt.Sprintf(\"hi %s\", name)\n\tif err != nil {\n\t\treturn err\n\t}\n\treturn nil\n}\n",
         "go"},
        {"Go holding a shell script in a string",
         "package cobra\n\nimport (\n\t\"fmt\"\n)\n\nfunc genBash(name string) string {\n\treturn fmt.Sprintf(`\n"
         "if [ -n \"$x\" ]; then\n  echo hi\nfi\ncase $a in\n  x) echo;;\nesac\nfor f in *; do\n  echo $f\ndone\n"
         "if [[ -z $y ]]; then\n  export A=1\nfi\n`, name)\n}\n",
         "go"},
        {"Rust",
         "use std::io;\nuse std::fmt::Display;\n\n#[derive(Debug)]\npub struct Point {\n    x: i32,\n}\n\n"
         "impl Point {\n    pub fn new() -> Self {\n        let mut p = Point { x: 0 };\n        p.x += 1;\n        p\n    }\n}\n",
         "rust"},
        {"shell without an interpreter line",
         "# Build helper\nset -e\nif [ -z \"$1\" ]; then\n    echo usage\n    exit 1\nfi\n"
         "case \"$1\" in\n  start) run ;;\n  *) echo no;;\nesac\n",
         "shell"},
        {"Perl module",
         "package Demo::Util;\nuse strict;\nuse warnings;\n\nsub new {\n    my ($class, %args) = @_;\n"
         "    my $self = bless {}, $class;\n    return $self;\n}\n\n1;\n",
         "perl"},
        {"POD document",
         "=head1 NAME\n\nDemo - a demonstration\n\n=head1 SYNOPSIS\n\n  use Demo;\n\n=over 4\n\n=item new\n\n=back\n\n=cut\n",
         "pod"},
        {"Ruby",
         "require 'json'\n\nmodule Demo\n  class Point < Struct\n    attr_accessor :x\n\n    def norm\n"
         "      [1, 2].each do |v|\n        puts v\n      end\n    end\n  end\nend\n",
         "ruby"},
        {"Lua",
         "local M = {}\n\nlocal function clamp(x)\n  if x ~= nil then\n    return x\n  end\nend\n\nreturn M\n", "lua"},
        {"Makefile",
         "CFLAGS = -O2\n\nall: hello\n\nhello: hello.c\n\t$(CC) $(CFLAGS) -o $@ $<\n", "make"},
        {"CMake",
         "cmake_minimum_required(VERSION 3.16)\nproject(demo CXX)\nfind_package(Qt6 REQUIRED)\n"
         "add_executable(demo main.cpp)\ntarget_link_libraries(demo PRIVATE Qt6::Core)\nif(WIN32)\nendif()\n",
         "cmake"},
        {"Markdown",
         "# Demo\n\nA small tool.\n\n## Install\n\n```sh\nmake install\n```\n\nSee [the guide](docs/guide.md).\n", "markdown"},
        // Code in fences is the document's example: a page of TypeScript
        // samples is still Markdown.
        {"Markdown with TypeScript in a fence",
         "# Errors\n\nAll errors carry a code.\n\n## Timeouts\n\nSee [the client](Client.md).\n\n```ts\ninterface Options {\n  code: string;\n}\n"
         "export class TimeoutError extends Error {\n  constructor(message: string) {\n    super(message);\n  }\n}\n"
         "import { Agent } from 'undici';\nexport type Handler = (e: Error) => void;\nconst x: number = 1;\n```\n", "markdown"},
        {"reStructuredText",
         "Demo\n====\n\nA small tool.\n\nUsage\n~~~~~\n\n.. code-block:: sh\n\n   make\n\nSee :ref:`install`.\n",
         "rst"},
        {"CSS",
         "/* Site colours */\nbody { margin: 0; font-family: sans-serif; }\n.menu {\n  color: #225;\n"
         "  padding: 4px;\n}\n",
         "css"},
        {"SQL",
         "-- Schema\nCREATE TABLE items (\n  id INTEGER PRIMARY KEY,\n  name VARCHAR(40) NOT NULL\n);\n"
         "INSERT INTO items VALUES (1, 'x');\n",
         "sql"},
        {"YAML",
         "# Build settings\nname: sample\nsteps:\n  - build\n  - test\n", "yaml"},
        {"Fortran 90",
         "program demo\n  implicit none\n  integer :: i\n  do i = 1, 3\n    call show(i)\n  end do\nend program demo\n",
         "fortran"},
        {"fixed-form Fortran",
         "C     Sum the values\nC     of the array\n      SUBROUTINE SUM(A, N, S)\n      INTEGER N\n"
         "      DOUBLE PRECISION A(N), S\n      CALL ZERO(S)\n      END\n",
         "fortran-fixed"},
        {"Pascal",
         "unit Demo;\n\ninterface\n\nuses SysUtils;\n\nprocedure Hello;\n\nimplementation\n\nprocedure Hello;\n"
         "begin\n  writeln('hi');\nend;\n\nend.\n",
         "pascal"},
        {"Tcl",
         "package require Tcl 8.5\n\nnamespace eval demo {\n    variable count 0\n}\n\nproc demo::add {a b} {\n"
         "    set sum [expr {$a + $b}]\n    if {$sum > 0} {\n        return $sum\n    }\n}\n",
         "tcl"},
        {"m4 macros with shell in them",
         "dnl Check for a working mkdir -p\nAC_DEFUN([DEMO_MKDIR], [\n  if test -d \"$dir\"; then\n    echo ok\n  fi\n"
         "  case $host in\n    *) ;;\n  esac\n])\n",
         "m4"},
        {"configure.ac",
         "AC_PREREQ([2.69])\nAC_INIT([demo], [1.0])\nAM_INIT_AUTOMAKE\nif test \"$x\" = yes; then\n  echo y\nfi\n"
         "AC_OUTPUT\n",
         "autoconf"},
        {"configure.ac defining a macro of its own",
         "AC_INIT([demo], [1.0])\nAC_DEFUN([DEMO_CHECK], [echo x])\nDEMO_CHECK\nAC_CONFIG_FILES([Makefile])\nAC_OUTPUT\n",
         "autoconf"},
        {"macro file that calls AC_INIT in a test",
         "dnl Test helpers\nAC_DEFUN([DEMO_TEST], [\nAC_INIT([t], [1])\n])\n", "m4"},
        {"Emacs Lisp",
         ";;; demo.el --- a demo  -*- lexical-binding: t -*-\n\n(require 'cl-lib)\n\n(defun demo-hello ()\n"
         "  (interactive)\n  (message \"hi\"))\n\n(provide 'demo)\n",
         "elisp"},
        {"batch file", "@echo off\necho Hello\npause\n", "batch"},
        {"LaTeX",
         "\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\n\\section{Intro}\nText.\n\\end{document}\n",
         "tex"},
        {"Texinfo",
         "\\input texinfo\n@setfilename demo.info\n@node Top\n@chapter Demo\n@cindex demo\n@bye\n", "texinfo"},
        {"gettext catalogue",
         "# Demo translations.\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
         "#: src/main.c:12\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n",
         "po"},
        {"DTD",
         "<!-- demo -->\n<!ELEMENT note (to, body)>\n<!ELEMENT to (#PCDATA)>\n<!ATTLIST note id ID #REQUIRED>\n"
         "<!ENTITY copy \"&#169;\">\n",
         "dtd"},
        {"yacc grammar",
         "%{\n#include <stdio.h>\n%}\n%token NUMBER\n%left '+'\n%%\nexpr: expr '+' expr | NUMBER ;\n%%\n"
         "int main(void) { return yyparse(); }\n",
         "yacc"},
    };
    for (const Case& c : cases) EXPECT_EQ(Guess(c.text), c.language) << c.what;
}

TEST(SourceGuess, WeakOrMixedEvidenceGivesNoAnswer) {
    const std::vector<Case> cases = {
        {"prose", "This is a note about the release.\nIt fixes two bugs and adds a button.\n", ""},
        {"a Java-like line alone", "class Greeter {\n    String greet() { return \"hi\"; }\n}\n", ""},
        {"Modelica look-alike", "class Tank\n  Real level;\nend Tank;\n", ""},
        {"a log", "2024-01-01 12:00:01 started\n2024-01-01 12:00:02 stopped\n", ""},
        {"mail headers are no YAML", "From: a@example.org\nTo: b@example.org\nSubject: hi\n\nHello.\n", ""},
        {"one shell word", "echo hello\n", ""},
        {"comments only", "# one\n# two\n# three\n", ""},
        {"packed script", "(function(){" + std::string(3000, 'x') + "})();\n", ""},
        // Two languages of equal weight: neither leads clearly.
        {"half C, half Python", "#include <stdio.h>\n#define N 2\ndef f(x):\n    return x\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Guess(c.text), c.language) << c.what;
}

TEST(SourceGuess, OtherStructuresComeFirst) {
    // A text told by its structure gets no guess on top.
    EXPECT_EQ(Guess("{\"include\": [\"#include <a>\", \"#define x\"]}"), "");
    EXPECT_EQ(Guess("[section]\nkey = value\n"), "");
    EXPECT_EQ(Guess("--- a/x.c\n+++ b/x.c\n@@ -1 +1 @@\n-#include <a.h>\n+#include <b.h>\n"), "");
    // A script with an interpreter line may still be guessed: both say the same.
    EXPECT_EQ(Guess("#!/usr/bin/env python3\nimport os\n\ndef main():\n    try:\n        pass\n    except OSError:\n"
                    "        pass\n"),
              "python");
}

TEST(SourceGuess, AnEmacsModeLineNamesTheLanguage) {
    const std::vector<Case> cases = {
        {"TableGen", "//===- X.td - Common code -----*- tablegen -*-===//\n//\ndef SDNPHasChain : SDNodeProperty;\n",
         "tablegen"},
        // C and C++ are told by their signs: C files often carry "Mode: C++".
        {"C header that says C++", "/* -*- Mode: C++; tab-width: 4 -*- */\n#ifndef X_H\n#define X_H\nint f();\n#endif\n",
         "c-header"},
        {"C++ named, nothing else", "/* -*- c++ -*- */\nint f();\n", ""},
        {"mode: with other settings", "# -*- mode: perl; coding: utf-8 -*-\nprint 1;\n", "perl"},
        {"a mode the guess does not know", "; -*- mode: org -*-\n* Heading\n", ""},
        {"a variable that ends in mode:", "# -*- coding: utf-8; foo-mode: python -*-\nx\n", ""},
        {"past the second line", "one\ntwo\n# -*- python -*-\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Guess(c.text), c.language) << c.what;
}

TEST(SourceGuess, TheWindowIsBounded) {
    // Evidence after MaxGuessLines significant lines is not read.
    std::string text;
    for (std::size_t i = 0; i < MaxGuessLines + 10; ++i) text += "Some plain words on a line.\n";
    text += "#include <stdio.h>\n#include <stdlib.h>\n#define N 3\nint main(void) { return 0; }\n";
    EXPECT_EQ(Guess(text), "");
}

}  // namespace
