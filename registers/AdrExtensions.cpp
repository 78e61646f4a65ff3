/*
 * One shared set of hooks, built on the first call.
 */
#include "AdrExtensions.h"

TAdrExtensions& AdrExtensions()
{
    static TAdrExtensions extensions;
    return extensions;
}
