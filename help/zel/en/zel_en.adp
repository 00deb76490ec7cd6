The presence of this file marks the English manual as installed.
