#include "script/library/runtime_library.h"

#include "script/compiler/compiler.h"
#include "script/library/builtins.h"

namespace {

constexpr std::string_view prelude = R"(
__pragma_internal;
const M_PI = 3.14159265359;
const M_E  = 2.71828182846;
const SEEK_SET = 0;
const SEEK_CUR = 1;
const SEEK_END = 2;

void print (int i);
void printf (char fmt[], ...);
void sprintf (char buffer [], char fmt[], ...);
void write (char fmt []);
void sleep (int i);
void sleep_1ms (int i);

double sin (double x);
double cos (double x);
double tan (double x);
double asin (double x);
double acos (double x);
double atan (double x);
double abs (double x);
int sign (double x);
int is_negative (double x);
int is_positive (double x);
int floor (double x);
int ceil (double x);
int round (double x);
int random (int x);
void randomize ();
double sqrt (double x);
double exp (double x);
double log10 (double x);
double log (double x);
void convertDoubleToIEEE32 (double x, int &dest);
void convertDoubleToIEEE64 (double x, int &dest_low, int &dest_high);
double convertIEEE32ToDouble (char src_ieee32[]);

void strcpy (char source[], char dest[]);
void strncpy (char source[], char dest[], int maxlen);
void memcpy (char source[], char dest[], int len);
void strcat (char source[], char dest[]);
void strncat (char source[], char dest[], int maxlen);
int strcmp (char source[], char dest[]);
int strlen (char str[]);
int atoi (char str[]);
double atod (char str[]);
int splitHexString2 (char str[], int result[], int max_elem);
int splitHexString4 (char str[], int result[], int max_elem);
int splitIntString (char str[], int result[], int max_elem);
int int_to_ascii (int number, char str[], int base, int max_length);

int iniFileWriteString (char filename[], char section[], char entry[], char val[]);
int iniFileWriteDouble (char filename[], char section[], char entry[], double val);
int iniFileWriteInt (char filename[], char section[], char entry[], int val);
int iniFileReadString (char filename[], char section[], char entry[], char defVal[], char buffer[], int bufferlen);
int iniFileReadInt (char filename[], char section[], char entry[], int defVal);
double iniFileReadDouble (char filename[], char section[], char entry[], double defVal);

int  fileOpenRead (char filename[]);
int  fileOpenReadBinary (char filename[]);
int  fileOpenWrite (char filename[]);
int  fileOpenWriteBinary (char filename[]);
int  fileOpenAppend (char filename[]);
int  fileOpenAppendBinary (char filename[]);
void fileClose(int file);
int  fileReadLine(int file, char buffer[], int bufferSize);
int  fileWriteLine(int file, char buffer[]);
int  fileWriteBlock (int file, char buffer[], int block_size);
int  fileReadBlock (int file, char buffer[], int block_size);
int  fileSeek (int file, int offset, int whence);
int  filePrintf(int file, char fmt[], ...);
void fileDelete(char filename[]);

void timeGetLocal(int time[]);
void timeGetLocalString(char s[]);
)";

} // namespace

int sclib_add_runtime_library(ScriptCompiler& compiler)
{
    const int result = compiler.parse_text(prelude);
    if (result != ScriptCompiler::success)
        return result;
    for (const auto group :
         {output_builtins, math_builtins, string_builtins, ini_file_builtins, file_builtins, time_builtins})
        compiler.program->bind_natives(*compiler.symbols, group());
    return result;
}
