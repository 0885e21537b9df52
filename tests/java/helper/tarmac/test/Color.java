package tarmac.test;

public enum Color { red, levelUp }
