// The corpus of compiler output: whole runs as the simulated compiler writes them, in English,
// German and French, and odd line ends.

#include "CompilerOutputCorpus.h"

const std::vector<std::string>& CompilerOutputCorpus() {
  static const std::vector<std::string> corpus = {
      // A package built for Delphi 7.
      "Borland Delphi Version 15.0\r\n"
      "Copyright (c) 1983,2002 Borland Software Corporation\r\n"
      "..\\..\\Source\\KorButtons.pas(50)\r\n"
      "..\\..\\Source\\KorButtons.pas(100)\r\n"
      "..\\..\\Source\\KorButtons.pas(137)\r\n"
      "KorButtonsD7R.dpk(38)\r\n"
      "Turbo Incremental Link 5.69 Copyright (c) 1997-2005 Borland\r\n"
      "175 lines, 0.42 seconds, 9420 bytes code, 1213 bytes data.\r\n",
      // Already built.
      "Borland Delphi for Win32 compiler version 18.0\r\n"
      "Copyright (c) 1983,2005 Borland Software Corporation\r\n"
      "KorCoreD2006R.bpl is up to date.\r\n"
      "38 lines, 0.01 seconds, 0 bytes code, 0 bytes data.\r\n",
      // Every kind of line the log tells apart.
      "\x01Making P\r\n"
      "\tProject: P.dpk\r\n"
      "\tLoaded rtl.dcp\r\n"
      "[Hint] P.dpk(12): Private symbol 'FCount' declared but never used\r\n"
      "P.dpk(12) Hint: Value assigned to 'I' never used\r\n"
      "P.dpk(12) Hinweis: Auf 'I' zugewiesener Wert wird niemals benutzt\r\n"
      "P.dpk(12) Suggestion: La valeur affect\xE9" "e \xE0 'I' n'est jamais utilis\xE9" "e\r\n"
      "P.dpk(14) Warning: Comparison always evaluates to True\r\n"
      "P.dpk(14) Warnung: Vergleich ergibt immer True\r\n"
      "P.dpk(14) Avertissement: La comparaison est toujours \xE9valu\xE9" "e \xE0 True\r\n"
      "CodeGear Delphi for Win32 compiler version 18.5\r\n"
      "MAKE Version 5.2  Copyright (c) 1987, 2000 Borland\r\n"
      "  Copyright (c) 1983,2002 Borland Software Corporation\r\n",
      // Failures, in French and German.
      "Borland Delphi Version 14.0\r\n"
      "Copyright (c) 1983,2001 Borland Software Corporation\r\n"
      "KorFormsD6R.dpk(16) Erreur: Identificateur non d\xE9" "clar\xE9 : 'X'\r\n"
      "KorFormsD6R.dpk(20) Fatale: Impossible de compiler l'unit\xE9 utilis\xE9" "e 'KorFormsD6R.dpk'\r\n",
      "Borland Delphi for Win32 compiler version 17.0\r\n"
      "..\\..\\Source\\KorButtons.pas(3) Schwerwiegend: Datei nicht gefunden: 'KVCL.inc'\r\n",
      "Fatal: File not found: 'Missing.dcu'\r\n",
      "Fatal: DCC32.EXE ended abnormally (exit code 0xC0000005) while compiling KorCoreD7R.dpk\r\n",
      // Line ends a tool may write: LF only, CR only, none at the end, empty lines.
      "C:\\Lib\\Source\\KorForms.pas(120)\nC:\\Lib\\Source\\KorForms.pas(121) Hint: h\n\nmore output",
      "a.pas($1F)\ra.pas(0x20)\ra.pas(-1)\r\r\n\n\r",
      "KorVISTAD7R.dpk(1)\r\n\r\n\r\n[Warning] KorVISTA.pas(12): text\r\n",
  };
  return corpus;
}
