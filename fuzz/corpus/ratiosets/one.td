no separator here
nor here
